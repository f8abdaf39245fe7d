/*
 * Checks how objects are found, woken, started, updated, reordered, kept and destroyed. The tests
 * build small trees through Load, a registered scene or a template, then act on them and run
 * frames where a result needs one. Probe and Quiet write their hooks into a log owned by the test,
 * and comparing the whole log fixes both the order and the number of calls. Awake runs by the end
 * of Load or on first activation, while Start and Update wait for a frame; a requested scene load
 * and the final removal of destroyed objects also wait for the frame's end.
 */
#include "engine/core/GameObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestEngine.h"

namespace {

// Records its hooks into a shared log: "Awake:name", "Start:name", "Update:name".
struct Probe : eng::Component {
    explicit Probe(std::vector<std::string>& sink) : log(sink) {}
    void Awake() override { log.push_back("Awake:" + gameObject().name()); }
    void Start() override { log.push_back("Start:" + gameObject().name()); }
    void Update() override { log.push_back("Update:" + gameObject().name()); }
    // A reference to the test's own vector, so several probes share one log and their entries
    // interleave in call order.
    std::vector<std::string>& log;
};

TEST(GameObject, ActiveInHierarchyNeedsEveryAncestorActive) {
    test::TestEngine t;
    t.Load([] {
        auto* a = eng::CreateObject("A");
        auto* b = eng::CreateObject("B", a);
        eng::CreateObject("C", b);
    });
    auto* a = eng::Find("A");
    auto* c = eng::Find("C");
    ASSERT_TRUE(a && c);
    // Only A's own flag changes. C keeps its flag, which is why reactivating A is enough to make C
    // findable again.
    a->SetActive(false);
    EXPECT_FALSE(c->activeInHierarchy());
    EXPECT_TRUE(c->activeSelf());
    EXPECT_EQ(eng::Find("C"), nullptr) << "look-ups see active objects only";
    a->SetActive(true);
    EXPECT_EQ(eng::Find("C"), c);
}

TEST(GameObject, WakesRunInCreationOrderThenStartsBeforeTheFirstUpdate) {
    test::TestEngine t;
    std::vector<std::string> log;
    t.Load([&] {
        eng::CreateObject("First")->Add<Probe>(log);
        auto* hidden = eng::CreateObject("Hidden");
        hidden->Add<Probe>(log);
        // Switched off after Add but before Load ends. That the log has no entry for it shows that
        // Add itself does not wake a component while loading.
        hidden->SetActive(false);
        eng::CreateObject("Second")->Add<Probe>(log);
    });
    EXPECT_EQ(log, (std::vector<std::string>{"Awake:First", "Awake:Second"}));
    // One frame runs both Starts before either Update, rather than finishing one object before the
    // next.
    t.Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"Awake:First", "Awake:Second", "Start:First", "Start:Second",
                                             "Update:First", "Update:Second"}));
}

// A component whose Update comes from a class between it and Component is updated too; one with
// none of its own costs the frame nothing but keeps its other hooks.
struct ProbeKind : Probe {
    using Probe::Probe;
};
// Has a Start but no Update, and no Awake either, so its objects appear in the log only when they
// start.
struct Quiet : eng::Component {
    explicit Quiet(std::vector<std::string>& sink) : log(sink) {}
    void Start() override { log.push_back("Start:" + gameObject().name()); }
    std::vector<std::string>& log;
};

TEST(GameObject, UpdatesReachEveryClassWithAnUpdateHoweverDerived) {
    test::TestEngine t;
    std::vector<std::string> log;
    t.Load([&] {
        eng::CreateObject("Quiet")->Add<Quiet>(log);
        auto* both = eng::CreateObject("Both");
        both->Add<Quiet>(log);
        both->Add<ProbeKind>(log);
    });
    t.Frames(2);
    // Start:Both appears twice because the object has two components that log it. The single Awake
    // and the two Updates, one a frame, come from ProbeKind.
    EXPECT_EQ(log, (std::vector<std::string>{"Awake:Both", "Start:Quiet", "Start:Both", "Start:Both", "Update:Both",
                                             "Update:Both"}));
}

TEST(GameObject, InactiveObjectWakesWhenFirstActivated) {
    test::TestEngine t;
    std::vector<std::string> log;
    eng::GameObject* hidden = nullptr;
    t.Load([&] {
        hidden = eng::CreateObject("Hidden");
        hidden->Add<Probe>(log);
        hidden->SetActive(false);
    });
    t.Frames(2);
    EXPECT_TRUE(log.empty());
    // Awake runs inside this call, with no frame needed, whereas Start still waits for one.
    hidden->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"Awake:Hidden"}));
    hidden->SetActive(false);
    hidden->SetActive(true);
    t.Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"Awake:Hidden", "Start:Hidden", "Update:Hidden"}))
        << "wake and start happen once";
}

TEST(GameObject, TemplateCopiesWakeAtOnce) {
    test::TestEngine t;
    std::vector<std::string> log;
    t.Load([] { eng::CreateObject("Parent"); });
    // A template is a function that builds a tree under the given parent and returns its root,
    // which Instantiate hands back.
    const eng::Template tmpl = [&](eng::GameObject* parent) {
        auto* root = eng::CreateObject("Copy", parent);
        root->Add<Probe>(log);
        eng::CreateObject("Child", root)->Add<Probe>(log);
        return root;
    };
    auto* copy = eng::Instantiate(tmpl, eng::Find("Parent"));
    EXPECT_EQ(copy->parent(), eng::Find("Parent"));
    // No frame has run since the copy was made, and the parent's component wakes before the
    // child's.
    EXPECT_EQ(log, (std::vector<std::string>{"Awake:Copy", "Awake:Child"}));
}

TEST(GameObject, DestroyedObjectLeavesLookUpsAtOnceAndMemoryAtTheEndOfTheFrame) {
    test::TestEngine t;
    t.Load([] {
        eng::CreateObject("Twin")->SetTag("T");
        eng::CreateObject("Twin")->SetTag("T");
    });
    auto* first = eng::Find("Twin");
    // Takes the first twin out of name and tag look-ups at once, so both now fall through to the
    // second.
    eng::Destroy(first);
    auto* second = eng::Find("Twin");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(eng::FindWithTag("T"), second);
    EXPECT_TRUE(first->destroyed()) << "still readable until the end of the frame";
    // From here on first must not be read, as its object is released in this frame.
    t.Frames(1);
    EXPECT_EQ(eng::Find("Twin"), second);
}

TEST(GameObject, KeptObjectsSurviveLoadsAndAreFoundFirst) {
    test::TestEngine t;
    int builds = 0;
    t.engine.RegisterScene("Board", [&] {
        ++builds;
        eng::CreateObject("Service"); // a late copy of the kept one, found after it
        eng::CreateObject("Scene");
    });
    t.engine.LoadSceneNow("Board");
    auto* kept = eng::Find("Service");
    kept->KeepAcrossLoads();
    auto* scene = eng::Find("Scene");
    // Only asks for the load, unlike LoadSceneNow above, which builds before it returns.
    t.engine.LoadScene("Board");
    EXPECT_EQ(eng::Find("Scene"), scene) << "the load happens at the end of the frame";
    t.Frames(1);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(eng::Find("Service"), kept);
    // Checked only for presence: the old object is gone, and a new one could happen to get the
    // same address.
    EXPECT_NE(eng::Find("Scene"), nullptr);
}

TEST(GameObject, SiblingIndexReordersChildren) {
    test::TestEngine t;
    t.Load([] {
        auto* p = eng::CreateObject("P");
        eng::CreateObject("a", p);
        eng::CreateObject("b", p);
        eng::CreateObject("c", p);
    });
    auto* p = eng::Find("P");
    // Turns a, b, c into c, a, b: the others shift along and keep their order.
    p->FindChild("c")->SetSiblingIndex(0);
    EXPECT_EQ(p->child(0)->name(), "c");
    EXPECT_EQ(p->child(2)->name(), "b");
    // An index past the end puts the child last, giving a, b, c again.
    p->FindChild("c")->SetSiblingIndex(99);
    EXPECT_EQ(p->child(2)->name(), "c");
}

TEST(GameObject, RequireGivesTheComponentOrNamesTheObjectThatLacksIt) {
    // Never added to any object, so requiring it must fail.
    struct Absent : eng::Component {};
    test::TestEngine t;
    std::vector<std::string> log;
    t.Load([&log] { eng::CreateObject("WithProbe")->Add<Probe>(log); });
    eng::GameObject& o = test::Found(eng::Find("WithProbe"), "WithProbe");
    EXPECT_EQ(&o.Require<Probe>(), o.Get<Probe>());
    try {
        (void)o.Require<Absent>();
        // Reached only if Require returns, which would otherwise let the test pass without an
        // exception.
        ADD_FAILURE() << "a missing component was not reported";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("WithProbe"), std::string::npos) << e.what();
    }
}

} // namespace
