#include "P21TestSupport.h"
#include "STEPTestHandlers.h"

#include "Lumo_Interface/step/CSTEPEvaluator.h"
#include "Lumo_Interface/step/CSTEPException.h"

#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/log/Progress.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include <omp.h>

using namespace steptest;

namespace {

// Parses the data records and builds the evaluator's table.
std::unique_ptr<CSTEPEvaluator> Build(const std::string& data, const CTestRegistry& r)
{
    SP21Sections s = p21test::ParseText("ISO-10303-21;DATA;" + data + "ENDSEC;");
    auto e = std::make_unique<CSTEPEvaluator>(&r.registry);
    e->BuildTable(s.data);
    return e;
}

std::string DetailOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CSTEPException& e) {
        return e.GetDetail();
    }
    return "no error";
}

// The log lines of the test's own handlers ("test: ..."), from any thread.
class CTestLogLines : public CLogSink {
public:
    CTestLogLines() { RegisterLogSink(LOG_DEBUG, this); }
    ~CTestLogLines() override { RemoveLogSink(this); }
    void Write(int, const std::string& text) override
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (text.rfind("test: ", 0) == 0)
            m_text += text + "\n";
    }
    std::string Text()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        return m_text;
    }

private:
    std::mutex m_lock;
    std::string m_text;
};

CGeoVertex* FirstVertex(const CGroupArray& g)
{
    return g.GetSize() > 0 ? dynamic_cast<CGeoVertex*>(g.GetAt(0)) : nullptr;
}

} // namespace

// Definitions that no other relates to itself are roots side by side; one
// that shapes nothing leaves the model to the other. Instances no root
// reaches are never evaluated.
TEST(STEPEvaluator, RootsAreTheDefinitionsNoneRelatesToItself)
{
    CTestRegistry r;
    AddGeometryHandlers(r);
    auto e = Build("#20=PRODUCT_DEFINITION('b','B',#3);#10=PRODUCT_DEFINITION('a','A',#2);"
                   "#2=GROUP((#1));#3=GROUP(());#1=PT(1.,2.,3.);#30=PT(7.,7.,7.);",
                   r);
    const SSTEPProduct model = e->Generate();
    EXPECT_EQ(model.id, "a");
    EXPECT_EQ(model.name, "A");
    ASSERT_TRUE(model.geometry);
    ASSERT_EQ(model.geometry->GetSize(), 1);
    EXPECT_EQ(FirstVertex(*model.geometry)->y, 2.0);
    EXPECT_EQ(e->LevelOf(20), 0);
    EXPECT_EQ(e->LevelOf(30), INT_MIN);
    EXPECT_FALSE(e->FindValue(30)->IsPresent());

    // Both shaping: a group of the two, each named after its product; the
    // model has no name of its own. A definition related to another (a
    // part the other is made from) is no root.
    auto two = Build("#20=PRODUCT_DEFINITION('b','B',#3);#10=PRODUCT_DEFINITION('a','A',#2);"
                     "#2=GROUP((#1));#3=GROUP((#4));#1=PT(1.,2.,3.);#4=PT(4.,5.,6.);"
                     "#40=PRODUCT_DEFINITION('c','C',#5);#5=GROUP((#6));#6=PT(9.,9.,9.);"
                     "#41=MAKE_FROM_USAGE_OPTION('','','',#10,#40,1,'',$);",
                     r);
    const SSTEPProduct both = two->Generate();
    EXPECT_EQ(both.name, "");
    ASSERT_TRUE(both.geometry);
    ASSERT_EQ(both.geometry->GetSize(), 2);
    EXPECT_EQ(both.geometry->GetAt(0)->GetName(), "A");
    EXPECT_EQ(both.geometry->GetAt(1)->GetName(), "B");
    EXPECT_EQ(two->LevelOf(40), INT_MIN);
}

TEST(STEPEvaluator, ShapeRepresentationRootGivesAGroupOfAClone)
{
    CTestRegistry r;
    AddGeometryHandlers(r);
    auto e = Build("#5=SHAPE_DEFINITION_REPRESENTATION(#2);#2=GROUP((#1));#1=PT(1.,2.,3.);", r);
    const SSTEPProduct model = e->Generate();
    EXPECT_EQ(model.id, "");
    EXPECT_EQ(model.name, "");
    ASSERT_TRUE(model.geometry);
    ASSERT_EQ(model.geometry->GetSize(), 1);
    const CGeo* clone = model.geometry->GetAt(0);
    EXPECT_NE(clone, GetGeometry(*e->FindValue(2)).get());
    EXPECT_TRUE(clone->IsGroup());
}

TEST(STEPEvaluator, GenerationErrors)
{
    CTestRegistry r;
    AddGeometryHandlers(r);
    r.Add("EMPTY");
    const struct {
        const char* data;
        const char* detail;
    } cases[] = {
        {"#1=PT(1.,2.,3.);", "Could not find STEP root pointer."},
        {"#1=SHAPE_DEFINITION_REPRESENTATION(#2);#2=EMPTY();", "No geometry in STEP file."},
        {"#1=PRODUCT_DEFINITION('a','b',#2);#2=PT(1.,2.,3.);", "Unexpected value."}, // a vertex is no group
        {"#1=PRODUCT_DEFINITION('a',5);", "Unexpected value."},                     // accessor in the hook
        {"#1=(PRODUCT_DEFINITION('a','b'));", "Could not find STEP root pointer."}, // complex: no root
        {"#1=PRODUCT_DEFINITION('a','b',#2);#2=GROUP((#3));#3=GROUP((#2));", "Cyclic instance references."},
        {"#1=PRODUCT_DEFINITION('a','b',#1);", "Cyclic instance references."},
    };
    for (const auto& c : cases) {
        auto e = Build(c.data, r);
        EXPECT_EQ(DetailOf([&] { e->Generate(); }), c.detail) << c.data;
    }
    // A root that evaluates to anything but a product.
    CTestRegistry bare;
    bare.Add("PRODUCT_DEFINITION");
    auto e = Build("#1=PRODUCT_DEFINITION('a','b');", bare);
    EXPECT_EQ(DetailOf([&] { e->Generate(); }), "Unexpected value.");
}

TEST(STEPEvaluator, WrongKindInAProductRootIsReportedAtItsPlace)
{
    CTestRegistry r;
    AddGeometryHandlers(r);
    auto e = Build("#1=PRODUCT_DEFINITION('a','b',\n  #2);#2=PT(1.,2.,3.);", r);
    try {
        e->Generate();
        FAIL();
    } catch (const CSTEPException& ex) {
        EXPECT_STREQ(ex.GetSourceFile(), "step_common");
        EXPECT_EQ(ex.GetInputLine(), 2u); // the parameter, where the handler read it
        EXPECT_EQ(ex.GetInputColumn(), 3u);
    }
}

TEST(STEPEvaluator, LevelsAndEvaluationOrder)
{
    // #1 reaches #4 directly and through #2 -> #3: it gets the deeper level
    // and is evaluated once, before every user.
    CTestRegistry r;
    AddGeometryHandlers(r);
    CTestHandler& node = r.Add("NODE");
    node.simple = [&](std::vector<SSTEPValue>&) { return SSTEPValue::MakeInteger(0); };
    CTestHandler& leaf = r.Add("LEAF");
    leaf.simple = [&](std::vector<SSTEPValue>&) { return SSTEPValue::MakeInteger(42); };
    r.Add("PRODUCT_DEFINITION").simple = [&](std::vector<SSTEPValue>& p) {
        SSTEPProduct product;
        product.name = std::to_string(GetInteger(p.at(0)));
        return SSTEPValue(product);
    };
    auto e = Build("#1=PRODUCT_DEFINITION(#4,#2);#2=NODE(#3);#3=NODE(#4);#4=LEAF();#9=LEAF();", r);
    const SSTEPProduct model = e->Generate();
    EXPECT_EQ(model.name, "42");
    EXPECT_EQ(e->LevelOf(1), 0);
    EXPECT_EQ(e->LevelOf(2), 1);
    EXPECT_EQ(e->LevelOf(3), 2);
    EXPECT_EQ(e->LevelOf(4), 3);
    EXPECT_EQ(e->LevelOf(9), INT_MIN);
    EXPECT_EQ(leaf.simpleCalls, 1);
    EXPECT_EQ(e->FindValue(4)->instance, 4u);
}

TEST(STEPEvaluator, ConcurrentHandlersOfALevelActAsASequence)
{
    // Faces may run concurrently, styles may not; they alternate on one
    // level. On one thread and on several, the values, the log and the
    // first failure are those of one instance after another: a failing
    // face ends the read there, and no line of a later instance shows.
    CTestRegistry r;
    AddGeometryHandlers(r);
    CTestHandler& face = r.Add("FACE");
    face.concurrent = true;
    face.simple = [](std::vector<SSTEPValue>& p) {
        const double x = GetReal(p.at(0));
        WriteLog(LOG_WARNING, fmt::format("test: face {}", x));
        if (x < 0)
            throw CSTEPException(__LINE__, "face failed");
        return SSTEPValue(std::shared_ptr<CGeo>(std::make_shared<CGeoVertex>(x, 0.0, 0.0)));
    };
    r.Add("STYLE").simple = [](std::vector<SSTEPValue>& p) {
        WriteLog(LOG_WARNING, fmt::format("test: style {}", GetInteger(p.at(0))));
        return SSTEPValue::MakeInteger(GetInteger(p.at(0)));
    };
    struct SRun {
        std::string log;
        std::string error = "no error";
        std::vector<double> xs;
    };
    const auto run = [&](const std::string& third, int threads) {
        const int before = omp_get_max_threads();
        omp_set_num_threads(threads);
        SRun result;
        CTestLogLines log;
        auto e = Build("#1=PRODUCT_DEFINITION('p','p',#2,#3);#2=GROUP((#10,#12,#14,#15,#16));#3=STYLES((#11,#13));"
                       "#10=FACE(1.);#11=STYLE(1);#12=FACE(2.);#13=STYLE(2);#14=FACE(" +
                           third + ");#15=FACE(4.);#16=FACE(5.);",
                       r);
        try {
            const SSTEPProduct model = e->Generate();
            for (const CGeo* item : model.geometry->GetMembers())
                result.xs.push_back(dynamic_cast<const CGeoVertex&>(*item).GetPoint().x);
        } catch (const CSTEPException& error) {
            result.error = error.GetDetail();
        }
        result.log = log.Text();
        omp_set_num_threads(before);
        return result;
    };
    for (int threads : {1, 4}) {
        const SRun good = run("3.", threads);
        EXPECT_EQ(good.error, "no error");
        EXPECT_EQ(good.log, "test: face 1\ntest: style 1\ntest: face 2\ntest: style 2\ntest: face 3\n"
                            "test: face 4\ntest: face 5\n");
        EXPECT_EQ(good.xs, (std::vector<double>{1, 2, 3, 4, 5}));
        const SRun bad = run("-3.", threads);
        EXPECT_EQ(bad.error, "face failed");
        EXPECT_EQ(bad.log, "test: face 1\ntest: style 1\ntest: face 2\ntest: style 2\ntest: face -3\n");
    }
}

TEST(STEPEvaluator, LongChainNeedsNoRecursion)
{
    CTestRegistry r;
    AddGeometryHandlers(r);
    r.Add("NODE").simple = [](std::vector<SSTEPValue>& p) {
        return SSTEPValue::MakeInteger(p.at(0).IsPresent() ? GetInteger(p[0]) + 1 : 0);
    };
    r.Add("PRODUCT_DEFINITION").simple = [](std::vector<SSTEPValue>& p) {
        SSTEPProduct product;
        product.name = std::to_string(GetInteger(p.at(0)));
        return SSTEPValue(product);
    };
    const int length = 20000;
    std::string data = "#1=PRODUCT_DEFINITION(#2);";
    for (int i = 2; i <= length; ++i)
        data += fmt::format("#{}=NODE(#{});", i, i + 1);
    data += fmt::format("#{}=NODE($);", length + 1);
    auto e = Build(data, r);
    EXPECT_EQ(e->Generate().name, std::to_string(length - 1));
    EXPECT_EQ(e->LevelOf(length + 1), length);
}

TEST(STEPEvaluator, ReferencesNumbersAndEnumerations)
{
    CTestRegistry r;
    AddGeometryHandlers(r);
    std::vector<SSTEPValue> seen;
    r.Add("SEE").simple = [&](std::vector<SSTEPValue>& p) {
        seen = p;
        return SSTEPValue::MakeInteger(1);
    };
    r.Add("PRODUCT_DEFINITION").simple = [](std::vector<SSTEPValue>&) { return SSTEPValue(SSTEPProduct{}); };
    // #7 twice: the second record is the instance. #900 does not exist, and
    // a huge number is just a sparse table entry.
    auto e = Build("#1=PRODUCT_DEFINITION(#2);#2=SEE(#900,#7,.T.,.F.,.t.,.PCURVE_S2.,*,$,'s',2.5,3,(1,$),#2147483647);"
                   "#7=LEAF_A();#7=SEE();#2147483647=SEE();",
                   r);
    e->Generate();
    ASSERT_EQ(seen.size(), 13u);
    EXPECT_FALSE(seen[0].IsPresent());
    EXPECT_EQ(seen[1].Kind(), STEPValueKind::Integer); // the second #7 (a SEE)
    EXPECT_EQ(seen[1].instance, 7u);
    EXPECT_EQ(seen[1].entityName, "SEE");
    EXPECT_TRUE(GetLogical(seen[2]));
    EXPECT_FALSE(GetLogical(seen[3]));
    EXPECT_FALSE(seen[4].IsPresent());
    EXPECT_EQ(GetEnumeration(seen[5]), 3);
    EXPECT_EQ(GetEnumeration(seen[6]), 0);
    EXPECT_TRUE(seen[6].IsPresent());
    EXPECT_FALSE(seen[7].IsPresent());
    EXPECT_EQ(GetString(seen[8]), "s");
    EXPECT_EQ(GetReal(seen[9]), 2.5);
    EXPECT_EQ(GetInteger(seen[10]), 3);
    ASSERT_EQ(GetList(seen[11]).size(), 2u);
    EXPECT_FALSE(GetList(seen[11])[1].IsPresent());
    EXPECT_EQ(seen[12].instance, 2147483647u);
    // Every value knows where it stood.
    EXPECT_EQ(seen[9].line, 1u);
    EXPECT_GT(seen[9].column, 0u);
}

TEST(STEPEvaluator, ComplexInstancesChooseOnePartAndMergeInheritedParameters)
{
    CTestRegistry r;
    r.Add("PRODUCT_DEFINITION").simple = [](std::vector<SSTEPValue>&) { return SSTEPValue(SSTEPProduct{}); };
    std::map<std::string, std::vector<int>> got;
    const auto record = [&](STEPComplexParts& parts) {
        got.clear();
        for (auto& [name, values] : parts)
            for (const SSTEPValue& v : values)
                got[name].push_back(v.Kind() == STEPValueKind::Integer ? GetInteger(v) : -1);
        return SSTEPValue::MakeInteger(7);
    };
    r.Add("NAMED_UNIT", {}, HookComplex).complex = record;
    r.Add("SI_UNIT", {"NAMED_UNIT"}, 0).complex = record;
    r.Add("A", {}, 0);
    r.Add("B", {"A"}, 0);
    r.Add("C", {"B"}, HookComplex).complex = record;
    r.Add("D", {}, 0);
    r.Add("TOP2", {}, HookComplex).complex = record;

    const struct {
        const char* body;
        bool present;
        std::map<std::string, std::vector<int>> parts;
    } cases[] = {
        // LENGTH_UNIT has no handler; NAMED_UNIT is the single top part and evaluates.
        {"(LENGTH_UNIT()NAMED_UNIT(1)SI_UNIT(2,3))", true, {{"NAMED_UNIT", {1}}, {"SI_UNIT", {2, 3}}}},
        // C is chosen; A and B go in front of its own parameters in attribute order.
        {"(C(3)A(1)B(2))", true, {{"C", {1, 2, 3}}}},
        {"(A(1)B(2)C(3)D(4))", false, {}}, // two top parts: A and D
        {"(D(1)TOP2(2))", false, {}},
        {"(A(1)B(2))", false, {}},         // nobody evaluates complex instances
    };
    for (const auto& c : cases) {
        got.clear();
        auto e = Build(fmt::format("#1=PRODUCT_DEFINITION(#2);#2={};", c.body), r);
        e->Generate();
        EXPECT_EQ(e->FindValue(2)->IsPresent(), c.present) << c.body;
        EXPECT_EQ(got, c.parts) << c.body;
    }
}

TEST(STEPEvaluator, WrongAlternativeInHooks)
{
    // Evaluation: the instance is empty and the read goes on. Link and
    // finish: an error at the instance's place, never a crash.
    const auto bad = [](const SP21Value& v) { return v.Typed().name; }; // v is a Reference: wrong alternative
    CTestRegistry r;
    r.Add("PRODUCT_DEFINITION").simple = [](std::vector<SSTEPValue>&) { return SSTEPValue(SSTEPProduct{}); };
    r.Add("BAD_EVAL").simple = [](std::vector<SSTEPValue>& p) {
        return SSTEPValue::MakeInteger(std::get<static_cast<std::size_t>(STEPValueKind::Integer)>(p.at(0).payload));
    };
    r.Add("BAD_LINK").link = [&](std::uint64_t, SP21Value&, SP21Values p, CSTEPInstanceTable&) {
        (void)bad(p.at(0));
    };
    r.Add("BAD_FINISH").finish = [](SSTEPValue& v, std::vector<SSTEPValue*>&) { (void)std::get<std::string>(v.payload); };

    auto e = Build("#1=PRODUCT_DEFINITION(#2);#2=BAD_EVAL('text');", r);
    EXPECT_NO_THROW(e->Generate());
    EXPECT_FALSE(e->FindValue(2)->IsPresent());

    EXPECT_EQ(DetailOf([&] { Build("#1=PRODUCT_DEFINITION(#2);\n#2=BAD_LINK(#1);", r); }), "Unexpected value.");
    try {
        Build("#1=PRODUCT_DEFINITION(#2);\n#2=BAD_LINK(#1);", r);
    } catch (const CSTEPException& ex) {
        EXPECT_EQ(ex.GetInputLine(), 2u);
        EXPECT_EQ(ex.GetInputColumn(), 4u);
    }
    auto f = Build("#1=PRODUCT_DEFINITION(#2);#2=BAD_FINISH();", r);
    EXPECT_EQ(DetailOf([&] { f->Generate(); }), "Unexpected value.");
}

TEST(STEPEvaluator, LinkDataDrivesDependentsContextsMergesAndCopies)
{
    CTestRegistry r;
    AddGeometryHandlers(r);
    // REP(#context, (items)): stamps its context on the items and enters the
    // ANCHOR as the dependent of its first item.
    CTestHandler& rep = r.Add("REP");
    rep.link = [](std::uint64_t, SP21Value&, SP21Values p, CSTEPInstanceTable& t) {
        for (SP21Value& item : p.at(1).Elements())
            if (SP21Value* target = t.Find(item.Reference()))
                target->contextInstance = p.at(0).Reference();
    };
    rep.simple = [](std::vector<SSTEPValue>& p) { return p.at(1); };
    r.Add("CTX").simple = [](std::vector<SSTEPValue>&) {
        STEPContext c;
        c.identifier = "metres";
        c.length.prefix = STEPPrefix_None;
        return SSTEPValue(c);
    };
    std::vector<std::string> finished;
    CTestHandler& styled = r.Add("STYLED");
    styled.link = [](std::uint64_t n, SP21Value&, SP21Values p, CSTEPInstanceTable& t) {
        t.AddDependent(p.at(0).Reference(), n);
    };
    styled.simple = [](std::vector<SSTEPValue>& p) { return SSTEPValue(GetGeometry(p.at(0))); };
    styled.finish = [&](SSTEPValue&, std::vector<SSTEPValue*>& refs) {
        finished.push_back(refs.at(0) ? refs[0]->entityName : "null");
    };
    CTestHandler& merge = r.Add("MERGE");
    merge.link = [](std::uint64_t n, SP21Value&, SP21Values p, CSTEPInstanceTable& t) {
        t.AddMergePair(n, p.at(0).Reference(), 1);
        t.AddMergePair(n, p.at(1).Reference(), 0);
    };
    merge.simple = [](std::vector<SSTEPValue>& p) { return p.at(2); };
    r.Add("PRODUCT_DEFINITION").simple = [](std::vector<SSTEPValue>& p) {
        SSTEPProduct product;
        product.name = p.at(0).context->identifier;
        return SSTEPValue(product);
    };

    auto e = Build("#1=PRODUCT_DEFINITION(#2,#20,#30);#2=REP(#3,(#4));#3=CTX();#4=PT(0.,0.,0.);"
                   "#10=STYLED(#4);#20=MERGE(#21,#22,#23);#21=PT(1.,0.,0.);#22=PT(2.,0.,0.);#23=PT(3.,0.,0.);"
                   "#30=GROUP(());",
                   r);
    const SSTEPProduct model = e->Generate();
    // The item read its units from the context the representation stamped.
    EXPECT_EQ(e->FindValue(4)->context->identifier, "metres");
    EXPECT_EQ(model.name, ""); // the representation itself carries no context
    // The styled item hangs one level above its item and was evaluated and finished.
    EXPECT_EQ(e->LevelOf(10), e->LevelOf(4) - 1);
    EXPECT_TRUE(e->FindValue(10)->IsPresent());
    EXPECT_EQ(finished, std::vector<std::string>{"PT"});
    // Flag 1 merged #20 and #21 into one shared group; flag 0 then copied #22 over #20.
    const auto& g21 = GetGeometry(*e->FindValue(21));
    ASSERT_TRUE(g21 && g21->IsGroup());
    EXPECT_EQ(static_cast<CGroupArray&>(*g21).GetSize(), 2);
    EXPECT_EQ(GetGeometry(*e->FindValue(20)).get(), GetGeometry(*e->FindValue(22)).get());
    // Geometry without a name of its own is named after its entity and instance.
    EXPECT_EQ(GetGeometry(*e->FindValue(30))->GetName(), "GROUP (#30)");
}

TEST(STEPEvaluator, ContextThatIsNoContext)
{
    CTestRegistry r;
    AddGeometryHandlers(r);
    r.Add("REP").link = [](std::uint64_t, SP21Value&, SP21Values p, CSTEPInstanceTable& t) {
        t.Find(p.at(1).Reference())->contextInstance = p.at(0).Reference();
    };
    auto e = Build("#1=PRODUCT_DEFINITION('a','b',#2);#2=REP(#3,#4);#3=PT(0.,0.,0.);#4=GROUP(());", r);
    EXPECT_EQ(DetailOf([&] { e->Generate(); }), "Unexpected value.");
}

TEST(STEPEvaluator, HeaderChecks)
{
    using namespace p21test;
    CSTEPEvaluator e;
    e.CheckFileDescription({List({Str("a"), Str("b")}), Str("2;1")});
    EXPECT_EQ(e.GetHeader().description, (std::vector<std::string>{"a", "b"}));
    e.CheckFileName({Str("n"), Str("t"), List({Str("au")}), List({}), Str("p"), Enum("o"), Str("z")});
    e.CheckFileName({Str("n2"), Str("t2"), List({}), List({Str("org")}), Str("p2"), Str("o2"), Str("z2")});
    EXPECT_EQ(e.GetHeader().name, "n2");
    EXPECT_EQ(e.GetHeader().originatingSystem, "o2");
    EXPECT_TRUE(e.GetHeader().author.empty());
    EXPECT_EQ(e.GetHeader().organization, std::vector<std::string>{"org"});
    e.CheckFileSchema({List({Str("AUTOMOTIVE_DESIGN")})});
    EXPECT_EQ(e.GetHeader().schemaIdentifiers, std::vector<std::string>{"AUTOMOTIVE_DESIGN"});
}

// The header warnings written while it lives (from this thread).
class CHeaderWarningLines : public CLogSink {
public:
    CHeaderWarningLines() { RegisterLogSink(LOG_WARNING, this); }
    ~CHeaderWarningLines() override { RemoveLogSink(this); }
    void Write(int level, const std::string& text) override
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (level == LOG_WARNING && text.rfind("STEP header: ", 0) == 0)
            m_lines.push_back(text);
    }
    std::vector<std::string> Lines()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        return m_lines;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
};

// Header entities as other systems write them: what fits is taken, the rest
// stays empty, and the log says what was passed over; none of it ends the read.
TEST(STEPEvaluator, HeaderAsOtherSystemsWriteItIsReadOnWithAWarning)
{
    using namespace p21test;
    const struct {
        int which; // 0 description, 1 name, 2 schema
        std::vector<SP21Value> parameters;
        std::vector<std::string> texts; // description, author or schema identifiers
        std::string text;               // implementation level or name
        const char* warning;            // part of the logged line; null: no warning
    } cases[] = {
        {0, {List({Str("a")})}, {"a"}, "2;1", "1 parameters instead of 2"},
        {0, {Str("one line"), Str("2;1")}, {"one line"}, "2;1", nullptr},
        {0, {List({Str("a"), Int(1), List({})}), Str("2;1")}, {"a"}, "2;1", "the description is no list of texts"},
        {0, {SP21Value::MakeUnset(), SP21Value::MakeUnset(), Str("x")}, {}, "2;1", "3 parameters instead of 2"},
        {0, {}, {}, "2;1", "0 parameters instead of 2"},
        {1, {Str("n"), SP21Value::MakeUnset(), List({Str("au")}), List({}), SP21Value::MakeUnset(), Str("o"),
             SP21Value::MakeUnset()},
         {"au"}, "n", "the time stamp is no text"},
        {1, {Str("n")}, {}, "n", "1 parameters instead of 7"},
        {1, {Str("n"), Str("t"), Str("au"), List({}), Str("p"), Str("o"), Str("z"), Str("more")}, {"au"}, "n",
         "8 parameters instead of 7"},
        {2, {Str("CONFIG_CONTROL_DESIGN")}, {"CONFIG_CONTROL_DESIGN"}, "", nullptr},
        {2, {SP21Value::MakeUnset()}, {}, "", "the schema identifiers is no list of texts"},
        {2, {}, {}, "", "0 parameters instead of 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "entity " << c.which << ", " << c.parameters.size() << " parameters");
        CSTEPEvaluator e;
        CHeaderWarningLines warnings;
        {
            EXPECT_EQ(DetailOf([&] {
                          if (c.which == 0)
                              e.CheckFileDescription(c.parameters);
                          else if (c.which == 1)
                              e.CheckFileName(c.parameters);
                          else
                              e.CheckFileSchema(c.parameters);
                      }),
                      "no error");
        }
        const SP21Header& h = e.GetHeader();
        EXPECT_EQ(c.which == 0 ? h.description : c.which == 1 ? h.author : h.schemaIdentifiers, c.texts);
        if (c.which < 2) {
            EXPECT_EQ(c.which == 0 ? h.implementationLevel : h.name, c.text);
        }
        const std::vector<std::string> lines = warnings.Lines();
        if (c.warning) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(c.warning), std::string::npos) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

TEST(STEPEvaluator, TableProgressCountsRecords)
{
    std::vector<std::string> texts;
    auto oldText = SetProgressTextCallback([&](ProgressMsg code, const std::string& t) {
        if (code == PROGRESS_TEXT3)
            texts.push_back(t);
        return true;
    });
    std::string data;
    for (int i = 1; i <= 14; ++i)
        data += fmt::format("#{}=X();", i);
    SP21Sections s = p21test::ParseText("ISO-10303-21;DATA;" + data + "ENDSEC;");
    texts.clear(); // the parse reports its bytes on the same line
    CTestRegistry r;
    CSTEPEvaluator e(&r.registry);
    e.BuildTable(s.data);
    SetProgressTextCallback(oldText);
    EXPECT_EQ(texts, (std::vector<std::string>{"7/14", "14/14"}));
}

TEST(STEPEvaluator, RealFilesOrderWithoutCycles)
{
    // Whatever the registered handlers make of them, the files of other
    // systems must get through the link pass and the level walk.
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(fs::path(KESTROVA_TESTDATA) / "step")) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SP21Sections s = p21test::ParseText(text);
        CSTEPEvaluator e;
        e.BuildTable(s.data);
        try {
            e.Generate();
        } catch (const CSTEPException& ex) {
            EXPECT_NE(ex.GetDetail(), "Cyclic instance references.");
            EXPECT_NE(ex.GetDetail(), "Could not find STEP root pointer.");
        }
    }
}
