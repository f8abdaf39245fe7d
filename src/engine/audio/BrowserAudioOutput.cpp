#include "engine/audio/BrowserAudioOutput.h"

#if defined(__EMSCRIPTEN__)

#include <emscripten.h>

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// The page's side: Module.teskSound holds the context (once made), a gain and the live sources of
// each channel, the buffers made, and the rest timer. Sources that end or are stopped leave their
// channel; half a second after the last one, the context is suspended (a suspended context costs
// the browser nothing), and the next sound runs it again. A hidden page's context is suspended too.
EM_JS(void, TeskSoundOpen, (), {
    if (Module.teskSound) return;
    var S = Module.teskSound = {
        context : null,
        channels : [],
        volumes : [],
        buffers : [null],
        live : 0,
        rest : 0,
        ticks : 0,
        pieces : 0,
        streamed : 0,
        listening : true,
        streams : false
    };
    var events = [ "pointerdown", "pointerup", "mousedown", "touchend", "keydown" ];
    var forget = function() {
        if (!S.listening) return;
        S.listening = false;
        events.forEach(function(t) { window.removeEventListener(t, gesture, true); });
    };
    // Browsers let a context start only once the player has touched the page or pressed a key. Making
    // one takes the page's thread tens of milliseconds, so it is not made in the touch's handler,
    // ahead of the frame the touch asks for, but at the first moment the page is idle after it (a
    // whole idle period: the game is at rest), or three seconds later at the latest. A browser that
    // still holds it suspended (one that wants the touch itself) has it run at the next touch.
    var make = function() {
        if (S.context) return;
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return forget();
        try {
            S.context = new Context({sampleRate : 44100, latencyHint : "interactive"});
        } catch (e) {
            try {
                S.context = new Context();
            } catch (e2) {
                return forget();
            }
        }
        S.context.addEventListener(
            "statechange", function() {
                if (S.context.state == "running") forget();
            });
        // The music's player on the audio thread (tesk-music.js), where the browser has one that can
        // read the game's memory and the context runs at the music's rate; else the music goes out
        // in pieces. The game hears of the context once it knows which.
        var known = function(streams) {
            S.streams = streams;
            Module["_tesk_sound_ready"]();
            S.idle();
        };
        var shared = typeof SharedArrayBuffer != "undefined" && wasmMemory.buffer instanceof SharedArrayBuffer;
        if (S.context.audioWorklet && S.context.sampleRate == 44100 && shared) {
            var loaded = S.context.audioWorklet.addModule("tesk-music.js");
            loaded.then(
                function() { known(true); }, function() { known(false); });
        } else {
            known(false);
        }
    };
    var makeBy = 0;
    var whenIdle = function(deadline) {
        var left = makeBy - performance.now();
        if (left > 0 && deadline.timeRemaining() < 40) return requestIdleCallback(whenIdle, {timeout : left});
        make();
    };
    var gesture = function() {
        if (!S.context) {
            if (makeBy) return;
            makeBy = performance.now() + 3000;
            if (window.requestIdleCallback) {
                requestIdleCallback(whenIdle, {timeout : 3000});
            } else {
                setTimeout(make, 250);
            }
            return;
        }
        if (S.context.state == "suspended" && !S.resting && !document.hidden) S.context.resume().catch(function(){});
    };
    events.forEach(function(t) { window.addEventListener(t, gesture, true); });
    document.addEventListener(
        "visibilitychange", function() {
            if (!S.context) return;
            if (document.hidden) {
                if (S.context.state == "running") S.context.suspend().catch(function(){});
            } else if (S.live > 0) {
                S.context.resume().catch(function(){});
            } else {
                S.resting = true;
            }
        });
    S.idle = function() {
        if (S.rest) clearTimeout(S.rest);
        S.rest = setTimeout(
            function() {
                S.rest = 0;
                if (S.live > 0 || S.context.state != "running") return;
                S.resting = true;
                S.context.suspend().catch(function(){});
            },
            500);
    };
    S.wake = function() {
        if (S.rest) clearTimeout(S.rest);
        S.rest = 0;
        S.resting = false;
        if (S.context.state == "suspended" && !document.hidden) S.context.resume().catch(function(){});
    };
    S.channel = function(ch) {
        var c = S.channels[ch];
        if (!c) {
            var g = S.context.createGain();
            g.gain.value = ch in S.volumes ? S.volumes[ch] : 1;
            g.connect(S.context.destination);
            c = S.channels[ch] = {gain : g, nodes : new Set()};
        }
        return c;
    };
    // A buffer from `frames` left samples then as many right ones, floats the game has converted
    // (copied as they are: no loop over the samples here). A stream's pieces reuse the buffers of
    // pieces that have played: no new memory, nothing for the collector, while the music plays.
    S.pool = [];
    S.fill = function(b, planar, frames) {
        var heap = HEAPF32, at = planar >> 2;
        for (var k = 0; k < 2; k++) {
            var from = heap.subarray(at + k * frames, at + (k + 1) * frames);
            // Some browsers take no view of the game's shared memory there: the channel's own array then.
            if (S.copies != false) {
                try {
                    b.copyToChannel(from, k);
                    S.copies = true;
                    continue;
                } catch (e) {
                    S.copies = false;
                }
            }
            b.getChannelData(k).set(from);
        }
        return b;
    };
    S.buffer = function(planar, frames) {
        try {
            return S.fill(S.context.createBuffer(2, frames, 44100), planar, frames);
        } catch (e) {
            return null;
        }
    };
    S.piece = function(planar, frames) {
        for (var i = 0; i < S.pool.length; i++) {
            if (S.pool[i].length == frames) return S.fill(S.pool.splice(i, 1)[0], planar, frames);
        }
        return S.buffer(planar, frames);
    };
    S.start = function(ch, buffer, when, offset, loop, piece) {
        var c = S.channel(ch);
        var n = S.context.createBufferSource();
        n.buffer = buffer;
        n.loop = loop;
        n.connect(c.gain);
        c.nodes.add(n);
        S.live++;
        n.onended = function() {
            n.disconnect();
            if (piece && S.pool.length < 2) S.pool.push(buffer);
            if (c.nodes.delete(n) && --S.live <= 0) {
                S.live = 0;
                S.idle();
            }
        };
        n.start(when, offset);
        S.wake();
    };
    // A stream plays on its channel's music node, which reads it from the game's memory; the node
    // answers with the stream's id once it has ended or taken its stop, and the game then lets the
    // memory go.
    S.stream = function(ch, id, pcm, made, frames, from, when, loop) {
        var c = S.channel(ch);
        if (!c.music) {
            c.music = new AudioWorkletNode(S.context, "tesk-music", {numberOfInputs : 0, outputChannelCount : [2]});
            c.music.connect(c.gain);
            c.music.port.onmessage = function(e) {
                if (c.playing == e.data) {
                    c.playing = 0;
                    if (--S.live <= 0) {
                        S.live = 0;
                        S.idle();
                    }
                }
                Module["_tesk_sound_released"](e.data);
            };
        }
        c.playing = c.last = id;
        S.live++;
        S.streamed++;
        c.music.port.postMessage({
            id : id,
            memory : wasmMemory.buffer,
            pcm : pcm,
            made : made,
            frames : frames,
            from : from,
            at : Math.round(when * S.context.sampleRate),
            loop : loop
        });
        S.wake();
    };
});

EM_JS(void, TeskSoundClose, (), {
    var S = Module.teskSound;
    if (S && S.ticks) clearInterval(S.ticks);
    if (S) S.ticks = 0;
});

EM_JS(int, TeskSoundStreams, (), {
    var S = Module.teskSound;
    return S && S.streams ? 1 : 0;
});

EM_JS(double, TeskSoundNow, (), {
    var S = Module.teskSound;
    return S && S.context ? S.context.currentTime : 0;
});

EM_JS(int, TeskSoundBuffer, (const float* planar, int frames), {
    var S = Module.teskSound;
    var b = S && S.context ? S.buffer(planar, frames) : null;
    if (!b) return 0;
    S.buffers.push(b);
    return S.buffers.length - 1;
});

EM_JS(void, TeskSoundFreeBuffer, (int id), {
    var S = Module.teskSound;
    if (S && id > 0 && id < S.buffers.length) S.buffers[id] = null;
});

EM_JS(void, TeskSoundPlay, (int channel, int id, double offset, int loop), {
    var S = Module.teskSound;
    var b = S && S.context ? S.buffers[id] : null;
    if (b) S.start(channel, b, 0, offset, loop != 0, false);
});

EM_JS(void, TeskSoundPiece, (int channel, const float* planar, int frames, double when), {
    var S = Module.teskSound;
    var b = S && S.context ? S.piece(planar, frames) : null;
    if (!b) return;
    S.pieces++;
    S.start(channel, b, when, 0, false, true);
});

EM_JS(void, TeskSoundStop, (int channel), {
    var S = Module.teskSound;
    var c = S ? S.channels[channel] : null;
    if (c && c.last) {
        c.music.port.postMessage({stop : c.last});
        c.last = 0;
        if (c.playing) {
            c.playing = 0;
            S.live--;
        }
        if (c.nodes.size == 0) {
            if (S.live <= 0) {
                S.live = 0;
                S.idle();
            }
            return;
        }
    }
    if (!c || c.nodes.size == 0) return;
    c.nodes.forEach(function(n) {
        n.onended = null;
        try {
            n.stop();
        } catch (e) {
        }
        n.disconnect();
    });
    S.live -= c.nodes.size;
    c.nodes.clear();
    if (S.live <= 0) {
        S.live = 0;
        S.idle();
    }
});

EM_JS(void, TeskSoundStream,
      (int channel, int id, const std::int16_t* pcm, const std::atomic<int>* made, int frames, int from, double when,
       int loop),
      {
          var S = Module.teskSound;
          if (S && S.context && S.streams) S.stream(channel, id, pcm, made, frames, from, when, loop != 0);
      });

EM_JS(void, TeskSoundGain, (int channel, float gain), {
    var S = Module.teskSound;
    if (!S) return;
    S.volumes[channel] = gain;
    // Once there is a context, the channel's node is made here if it is not yet: the backend sets
    // every channel's gain as the context comes, so a first play does not make it.
    var c = S.context ? S.channel(channel) : S.channels[channel];
    if (c) c.gain.gain.value = gain;
});

EM_JS(void, TeskSoundTicks, (int want), {
    var S = Module.teskSound;
    if (!S) return;
    if (S.ticks) clearInterval(S.ticks);
    S.ticks = want ? setInterval(
                         function() { Module["_tesk_sound_tick"](); }, 2000)
                   : 0;
});

// What the page's calls reach; set by the one output that listens.
std::function<void()> onReady;
std::function<void()> onTick;
std::function<void(int)> onReleased;
bool made = false;

// The samples as Web Audio keeps them: floats, all the left ones, then all the right ones. One
// buffer, as large as the largest clip or piece so far, reused for every one.
std::vector<float> planar;
const float* Planar(const std::int16_t* pcm, int frames) {
    const auto n = static_cast<size_t>(frames);
    if (planar.size() < 2 * n) planar.resize(2 * n);
    for (size_t i = 0; i < n; ++i) {
        planar[i] = static_cast<float>(pcm[2 * i]) / 32768.f;
        planar[n + i] = static_cast<float>(pcm[2 * i + 1]) / 32768.f;
    }
    return planar.data();
}

} // namespace

extern "C" {
// The context has been made (the player's first touch or key).
EMSCRIPTEN_KEEPALIVE void tesk_sound_ready() {
    made = true;
    if (onReady) onReady();
}
// The stream's timer.
EMSCRIPTEN_KEEPALIVE void tesk_sound_tick() {
    if (onTick) onTick();
}
// A stream's memory is no longer read.
EMSCRIPTEN_KEEPALIVE void tesk_sound_released(int id) {
    if (onReleased) onReleased(id);
}
}

namespace eng {

BrowserAudioOutput::BrowserAudioOutput() {
    TeskSoundOpen();
}

BrowserAudioOutput::~BrowserAudioOutput() {
    TeskSoundClose();
    onReady = nullptr;
    onTick = nullptr;
    onReleased = nullptr;
}

void BrowserAudioOutput::Listen(std::function<void()> ready, std::function<void()> tick,
                                std::function<void(int)> released) {
    onReady = std::move(ready);
    onTick = std::move(tick);
    onReleased = std::move(released);
}

bool BrowserAudioOutput::ready() const {
    return made;
}

bool BrowserAudioOutput::streams() const {
    return made && TeskSoundStreams() != 0;
}

double BrowserAudioOutput::Now() const {
    return TeskSoundNow();
}

int BrowserAudioOutput::MakeBuffer(const std::int16_t* pcm, int frames) {
    return frames > 0 ? TeskSoundBuffer(Planar(pcm, frames), frames) : 0;
}

void BrowserAudioOutput::FreeBuffer(int buffer) {
    TeskSoundFreeBuffer(buffer);
}

void BrowserAudioOutput::Play(int channel, int buffer, double offset, bool loop) {
    TeskSoundPlay(channel, buffer, offset, loop ? 1 : 0);
}

void BrowserAudioOutput::PlayPiece(int channel, const std::int16_t* pcm, int frames, double when) {
    if (frames > 0) TeskSoundPiece(channel, Planar(pcm, frames), frames, when);
}

void BrowserAudioOutput::PlayStream(int channel, int id, const std::int16_t* pcm, const std::atomic<int>* made,
                                    int frames, int from, double when, bool loop) {
    TeskSoundStream(channel, id, pcm, made, frames, from, when, loop ? 1 : 0);
}

void BrowserAudioOutput::Stop(int channel) {
    TeskSoundStop(channel);
}

void BrowserAudioOutput::SetGain(int channel, float gain) {
    TeskSoundGain(channel, gain);
}

void BrowserAudioOutput::WantTicks(bool want) {
    TeskSoundTicks(want ? 1 : 0);
}

} // namespace eng

#endif
