#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/data/Fields.h"
#include "engine/data/SceneBuilder.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "tests/engine/scene/TestWorld.h"

namespace hw {

enum class Kind { SMALL = 0, BIG = 1 };
template <>
struct EnumNames<Kind> {
    static constexpr std::pair<const char*, Kind> values[] = {{"SMALL", Kind::SMALL},
                                                              {"BIG", Kind::BIG}};
};

namespace {

struct Wave {
    Kind type = Kind::SMALL;
    int amount = 0;
    float delay = 0;
    void Describe(Fields& f) {
        f("type", type);
        f("amount", amount);
        f("delay", delay, Range(0, 60));
    }
};

class Holder : public Behaviour {
  public:
    void Describe(Fields& f) override {
        f("waves", waves);
        f("point", point);
        f("bullet", bullet);
        f("speed", speed, Above(0, 5));
    }
    void OnActivated() override {
        ++activations;
        activeWhenActivated = GetEntity().ActiveInHierarchy();
    }
    std::vector<Wave> waves;
    Entity* point = nullptr;
    Template bullet;
    float speed = 1;
    int activations = 0;
    bool activeWhenActivated = false;
};

struct LoaderTest : ::testing::Test {
    test::CoreWorld w;
    std::vector<std::string> errors;
    void SetUp() override { Registry::Global().AddBehaviour<Holder>("Holder"); }
};

TEST_F(LoaderTest, SceneFieldsRecordsAndReferencesLoad) {
    w.files.Write("scenes/S.json", R"({"entities": [
        {"name": "Boss", "behaviours": {"Holder": {
            "waves": [{"type": "BIG", "amount": 3, "delay": 2.5}, {"type": 0, "amount": 1}],
            "point": "Gun/Muzzle", "speed": 2}},
         "children": [{"name": "Gun", "children": [{"name": "Muzzle", "position": [1, 0]}]}]}]})");
    ASSERT_TRUE(w.world.LoadSceneNow("S", &errors)) << (errors.empty() ? "" : errors[0]);
    Holder* h = w.world.Find("Boss")->GetBehaviour<Holder>();
    ASSERT_EQ(h->waves.size(), 2u);
    EXPECT_EQ(h->waves[0].type, Kind::BIG);
    EXPECT_EQ(h->waves[0].amount, 3);
    EXPECT_FLOAT_EQ(h->waves[0].delay, 2.5f);
    EXPECT_EQ(h->point, w.world.Find("Boss/Gun/Muzzle"));
    EXPECT_FLOAT_EQ(h->speed, 2);
}

// A child entry repeated over a list is built once per name, in its place among its
// siblings: the world lists them between the entities around the entry, as if each had
// been written out there.
TEST_F(LoaderTest, ARepeatedEntryIsOneEntityPerNameOfItsListInItsPlace) {
    Registry::Global().AddNameList("threeNames", [](World&) { return std::vector<std::string>{"A", "B", "C"}; });
    Registry::Global().AddNameList("noNames", [](World&) { return std::vector<std::string>{}; });
    w.files.Write("templates/row.json", R"({"name": "Row", "children": [{"name": "Mark"}]})");
    w.files.Write("scenes/S.json", R"({"entities": [{"name": "Board", "children": [
        {"name": "Before"},
        {"template": "templates/row.json", "repeat": "threeNames"},
        {"name": "Nothing", "repeat": "noNames"},
        {"name": "After"}]}]})");
    ASSERT_TRUE(w.world.LoadSceneNow("S", &errors)) << (errors.empty() ? "" : errors[0]);
    std::vector<std::string> order;
    for (Entity* c : w.world.Find("Board")->Children()) order.push_back(c->Name());
    EXPECT_EQ(order, (std::vector<std::string>{"Before", "A", "B", "C", "After"}));
    EXPECT_NE(w.world.Find("Board/B/Mark"), nullptr);
    // The world lists its entities in the order they were made, and the state hash walks
    // that list: the repeated ones sit where the entry was written.
    std::vector<std::string> listed;
    for (const auto& e : w.world.Entities()) listed.push_back(e->Name());
    const std::vector<std::string> tree = {"Board", "Before", "A", "Mark", "B", "Mark", "C", "Mark", "After"};
    EXPECT_NE(std::search(listed.begin(), listed.end(), tree.begin(), tree.end()), listed.end());

    for (const char* bad : {R"("repeat": "noSuchList")", R"("repeat": 3)"}) {
        errors.clear();
        w.files.Write("scenes/Bad.json", std::string(R"({"entities": [{"name": "Board", "children": [{"name": "R", )") +
                                             bad + "}]}]}");
        EXPECT_FALSE(w.world.LoadSceneNow("Bad", &errors)) << bad;
        ASSERT_FALSE(errors.empty()) << bad;
        EXPECT_NE(errors[0].find("/entities/0/children/0/repeat: "), std::string::npos) << errors[0];
    }
    // At the top of a scene there is no place among siblings to repeat in.
    errors.clear();
    w.files.Write("scenes/Top.json", R"({"entities": [{"name": "R", "repeat": "threeNames"}]})");
    EXPECT_FALSE(w.world.LoadSceneNow("Top", &errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("/entities/0/repeat: unknown key"), std::string::npos) << errors[0];
}

TEST_F(LoaderTest, CloneOfAnActiveTemplateIsActivatedDuringTheCloneWithItsOwnReferences) {
    w.files.Write("templates/t.json",
                  R"({"name": "Enemy", "behaviours": {"Holder": {"point": "/Arm"}},
        "children": [{"name": "Arm", "position": [0.5, 0]}]})");
    w.files.Write("scenes/S.json", R"({"entities": [{"name": "Spawner", "behaviours": {"Holder": {
        "bullet": "templates/t.json"}}}]})");
    ASSERT_TRUE(w.world.LoadSceneNow("S", &errors));
    Holder* spawner = w.world.Find("Spawner")->GetBehaviour<Holder>();
    ASSERT_TRUE(spawner->bullet);
    Entity* parent = w.world.CreateEntity("Pool");
    parent->GetTransform().SetPosition({1, 1, 0});
    Entity* a = w.world.Instantiate(spawner->bullet, {3, 2, 0}, 90, parent);
    Entity* b = w.world.Instantiate(spawner->bullet, {0, 0, 0}, 0, parent);
    Holder* ha = a->GetBehaviour<Holder>();
    EXPECT_EQ(ha->activations, 1);
    EXPECT_TRUE(ha->activeWhenActivated);
    EXPECT_EQ(ha->point, a->FindPath("Arm"));
    EXPECT_NE(ha->point, b->GetBehaviour<Holder>()->point);
    Vec3 p = a->GetTransform().Position();
    EXPECT_NEAR(p.x, 3, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    Vec3 arm = ha->point->GetTransform().Position();  // rotated 90 degrees with its root
    EXPECT_NEAR(arm.x, 3, 1e-5);
    EXPECT_NEAR(arm.y, 2.5, 1e-5);
}

struct BadCase {
    const char* name;
    std::string scene;
    const char* expected;
};
// Test names and listings show the case, not the bytes of its strings.
void PrintTo(const BadCase& c, std::ostream* out) {
    *out << c.name;
}

// An entity with `depth` generations of children below it.
std::string NestedScene(int depth) {
    std::string s = R"({"entities": [)";
    for (int i = 0; i < depth; ++i) s += R"({"name": "A", "children": [)";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s + "]}";
}

// A scene of one entity A holding `count` copies of `item` between `open` and `close`, or
// of `count` entities when open is empty.
std::string ManyScene(const std::string& open, const std::string& item, int count,
                      const std::string& close = "]") {
    std::string list;
    for (int i = 0; i < count; ++i) list += (i ? "," : "") + item;
    if (open.empty()) return R"({"entities": [)" + list + "]}";
    return R"({"entities": [{"name": "A", )" + open + list + close + "}]}";
}

class LoaderErrors : public LoaderTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(LoaderErrors, NameTheFilePathAndWhatWasExpected) {
    w.files.Write("scenes/Bad.json", GetParam().scene);
    EXPECT_FALSE(w.world.LoadSceneNow("Bad", &errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("scenes/Bad.json: "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().expected), std::string::npos) << errors[0];
    EXPECT_TRUE(w.world.Entities().empty());  // nothing of a bad scene stays
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderErrors,
    ::testing::Values(
        BadCase{
            "WrongType",
            R"({"entities": [{"name": "A", "behaviours": {"Holder": {"waves": [{"amount": "three"}]}}}]})",
            R"(/entities/0/behaviours/Holder/waves/0/amount: expected an integer, got "three")"},
        BadCase{"UnknownKey",
                R"({"entities": [{"name": "A", "behaviours": {"Holder": {"sped": 1}}}]})",
                "/entities/0/behaviours/Holder/sped: unknown key"},
        BadCase{"NoEntityAtPath",
                R"({"entities": [{"name": "A", "behaviours": {"Holder": {"point": "Nowhere"}}}]})",
                "/entities/0/behaviours/Holder/point: no entity at path \"Nowhere\""},
        BadCase{
            "NoTemplateFile",
            R"({"entities": [{"name": "A", "behaviours": {"Holder": {"bullet": "templates/none.json"}}}]})",
            "/entities/0/behaviours/Holder/bullet: no template file"},
        BadCase{
            "OutOfRange",
            R"({"entities": [{"name": "A", "behaviours": {"Holder": {"speed": 7}}}]})",
            "/entities/0/behaviours/Holder/speed: expected a value above 0 and at most 5, got 7"},
        BadCase{
            "UnknownEnumName",
            R"({"entities": [{"name": "A", "behaviours": {"Holder": {"waves": [{"type": "HUGE"}]}}}]})",
            "expected one of SMALL, BIG, got \"HUGE\""},
        BadCase{"UnknownBehaviour",
                R"({"entities": [{"name": "A", "behaviours": {"Nobody": {}}}]})",
                "/entities/0/behaviours/Nobody: unknown behaviour class"},
        BadCase{"UnknownChildKey", R"({"entities": [{"name": "A", "children": [{"nam": "B"}]}]})",
                "/entities/0/children/0/nam: unknown key"},
        BadCase{"InvalidJson", R"({"entities": [ {"name": "A"} )", "invalid JSON"},
        BadCase{"NestedTooDeep", NestedScene(100000),
                "invalid JSON: lists and objects nested deeper than 64"},
        BadCase{"PositionOutOfRange", R"({"entities": [{"name": "A", "position": [0, -1e300]}]})",
                "/entities/0/position/1: expected a value between -100000 and 100000, got "
                "-1e+300"},
        // Numbers no double holds, and syntax errors, name where they are too.
        BadCase{"NumberBeyondDouble", R"({"entities": [{"name": "A", "position": [0, 1e309]}]})",
                "invalid JSON at /entities/0/position/1 (byte 49): "},
        BadCase{"NegativeNumberBeyondDouble",
                R"({"entities": [{"name": "A"}, {"name": "B", "rotation": -1e400}]})",
                "invalid JSON at /entities/1/rotation "},
        BadCase{"SyntaxErrorInList", R"({"entities": [{"name": "A", "scale": [1, 1}]})",
                "invalid JSON at /entities/0/scale/1 "},
        BadCase{"FileTooLarge",
                std::string(R"({"entities": [{"name": "A", "tag": ")") +
                    std::string(5u << 20, 'x') + R"("}]})",
                "the file is larger than 4 MiB"},
        BadCase{"TooManyEntities", ManyScene("", R"({"name": "E"})", 5001),
                "/entities/5000: more than 5000 entities in one file"},
        BadCase{"TooManyChildren", ManyScene(R"("children": [)", R"({"name": "E"})", 5000),
                "/entities/0/children/4999: more than 5000 entities in one file"},
        BadCase{
            "ListTooLong",
            ManyScene(R"("behaviours": {"Holder": {"waves": [)", R"({"amount": 1})", 1001, "]}}"),
            "/entities/0/behaviours/Holder/waves: expected at most 1000 elements, got 1001"},
        BadCase{"TooManyComponents", ManyScene(R"("components": [)", R"({"type": "Nothing"})", 33),
                "/entities/0/components: more than 32 components on one entity"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST_F(LoaderTest, ATemplateThatCannotBeParsedIsReportedWithItsFileAndPath) {
    w.files.Write("templates/t.json", R"({"name": "T", "position": [1e309, 0]})");
    w.files.Write("scenes/S.json", R"({"entities": [{"name": "A", "behaviours": {"Holder": {
        "bullet": "templates/t.json"}}}]})");
    EXPECT_FALSE(w.world.LoadSceneNow("S", &errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("templates/t.json: invalid JSON at /position/0 "), std::string::npos)
        << errors[0];
}

TEST_F(LoaderTest, ProblemsPastTheLimitAreCountedNotListed) {
    std::string fields;
    for (int i = 0; i < 300; ++i)
        fields.append(i ? "," : "").append("\"k").append(std::to_string(i)).append("\": 1");
    w.files.Write("scenes/Bad.json",
                  R"({"entities": [{"name": "A", "behaviours": {"Holder": {)" + fields + "}}}]}");
    EXPECT_FALSE(w.world.LoadSceneNow("Bad", &errors));
    ASSERT_EQ(errors.size(), kMaxErrorsPerFile + 1);
    EXPECT_NE(errors[0].find("/entities/0/behaviours/Holder/k0: unknown key"), std::string::npos);
    EXPECT_NE(errors.back().find("scenes/Bad.json: 250 more problems not listed"),
              std::string::npos)
        << errors.back();
}

TEST_F(LoaderTest, AFieldReaderThatThrowsIsAProblemOfItsEntity) {
    struct Thrower : Behaviour {
        void Describe(Fields& f) override {
            std::string s;
            f("s", s);
            if (s == "boom") Json::array().at(3);  // throws out_of_range
        }
    };
    Registry::Global().AddBehaviour<Thrower>("Thrower");
    w.files.Write("scenes/Bad.json", R"({"entities": [{"name": "A", "children": [
        {"name": "B", "behaviours": {"Thrower": {"s": "boom"}}}]}]})");
    EXPECT_FALSE(w.world.LoadSceneNow("Bad", &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("scenes/Bad.json: /entities/0/children/0: cannot be read: "),
              std::string::npos)
        << errors[0];
    EXPECT_TRUE(w.world.Entities().empty());
}

TEST_F(LoaderTest, EveryErrorOfAFileIsReported) {
    w.files.Write("scenes/Bad.json", R"({"entities": [{"name": "A", "behaviours": {"Holder": {
        "speed": "fast", "point": "Nowhere", "extra": 1}}}]})");
    EXPECT_FALSE(w.world.LoadSceneNow("Bad", &errors));
    EXPECT_EQ(errors.size(), 3u);
}

TEST_F(LoaderTest, ABrokenTemplateIsReportedWithItsOwnFile) {
    w.files.Write("templates/t.json", R"({"name": "T", "behaviours": {"Holder": {"speed": -1}}})");
    w.files.Write("scenes/S.json", R"({"entities": [{"name": "A", "behaviours": {"Holder": {
        "bullet": "templates/t.json"}}}]})");
    EXPECT_FALSE(w.world.LoadSceneNow("S", &errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("templates/t.json: /behaviours/Holder/speed"), std::string::npos)
        << errors[0];
}

}  // namespace
}  // namespace hw
