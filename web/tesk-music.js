// The music's player on the browser's audio thread (an AudioWorklet): it reads the music straight
// from the game's memory as the game's worker makes it, so the page's own thread does nothing while
// the music plays. One node per channel of the game; its port takes
//   {id, memory, pcm, made, frames, from, at, loop}  play `frames` interleaved 16-bit stereo frames
//       at byte `pcm` of `memory`, of which the first Int32 at byte `made` are made so far, from
//       frame `from`, its first sample at frame `at` of the context's clock, looping or not;
//   {stop: id}  stop that play (if it still plays).
// It answers with a play's id when the play is over: at its end and once it has taken a stop (the
// game keeps the music's memory until then).
'use strict';

class TeskMusic extends AudioWorkletProcessor {
  constructor() {
    super();
    this.play = null;
    this.port.onmessage = (e) => this.take(e.data);
  }

  take(m) {
    if (m.stop !== undefined) {
      if (this.play && this.play.id === m.stop) this.play = null;
      this.port.postMessage(m.stop);
      return;
    }
    if (this.play) this.port.postMessage(this.play.id);
    this.play = {
      id: m.id,
      pcm: new Int16Array(m.memory, m.pcm, m.frames * 2),
      made: new Int32Array(m.memory, m.made, 1),
      frames: m.frames,
      next: m.from,
      at: m.at,
      loop: m.loop,
    };
  }

  process(inputs, outputs) {
    const p = this.play;
    if (!p) return true;
    const left = outputs[0][0];
    const right = outputs[0][1];
    const n = left.length;
    // Silence until its first sample is due, then from that very sample.
    let k = Math.max(0, p.at - currentFrame);
    if (k >= n) return true;
    const made = Atomics.load(p.made, 0);
    while (k < n) {
      if (p.next >= p.frames) {
        if (!p.loop) {
          this.play = null;
          this.port.postMessage(p.id);
          break;
        }
        // The next pass starts on the sample after this one's last.
        p.next = 0;
      }
      // What is not made yet is waited for (silence meanwhile): the music carries on where it was.
      const end = Math.min(p.frames, made, p.next + (n - k));
      if (end <= p.next) break;
      const pcm = p.pcm;
      for (let i = p.next; i < end; i++, k++) {
        left[k] = pcm[2 * i] / 32768;
        right[k] = pcm[2 * i + 1] / 32768;
      }
      p.next = end;
    }
    return true;
  }
}

registerProcessor('tesk-music', TeskMusic);
