// Byte-exact forms of the settings files, and the memory a hostile binary
// file can make the reader take.
#include "ArchiveTestUtil.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/profiles/GlobalSettingsIO.h"
#include "Lumo_Basic/profiles/IsoColorSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <string_view>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace archive_test;

namespace {

std::string Le32(std::uint32_t v)
{
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// The text after the two header lines.
std::string Body(const CArchiveNode& root)
{
    const std::string text = CArchive2::SaveToString(root, CArchive2::modeText);
    return text.substr(text.find("\r\n{") + 2);
}

// Bytes allocated while counting is on. The sanitizer runtime reports every
// allocation through its hooks; without it the count is not available.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                          void (*)(const volatile void*)) __attribute__((weak));
std::atomic<bool> g_counting{false};
std::atomic<std::uint64_t> g_allocated{0};

void CountMalloc(const volatile void*, std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocated.fetch_add(size, std::memory_order_relaxed);
}

void IgnoreFree(const volatile void*) {}

bool CanCountAllocations()
{
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks && __sanitizer_install_malloc_and_free_hooks(CountMalloc, IgnoreFree) != 0;
    return installed;
}

// Loads the bytes, expecting kind 1; answers the bytes allocated meanwhile.
std::uint64_t AllocatedByFailingLoad(const std::string& bytes)
{
    g_allocated = 0;
    g_counting = true;
    const int kind = LoadErrorKind(bytes);
    g_counting = false;
    EXPECT_EQ(kind, 1);
    return g_allocated;
}

} // namespace

TEST(ArchiveConformance, PrintSettingsFileText)
{
    PrintMargins m;
    m.left = 10;
    m.right = 2;
    m.top = -3;
    m.bottom = 0;
    CArchiveNode root;
    WritePrintSettingsNode(root, m);
    // Names with "-" are not bare and go in quotes; byte-wise order.
    EXPECT_EQ(Body(root), "{\r\n"
                          "  \"margin-bottom\" = int(0)\r\n"
                          "  \"margin-left\" = int(10)\r\n"
                          "  \"margin-right\" = int(2)\r\n"
                          "  \"margin-top\" = int(-3)\r\n"
                          "}");
}

TEST(ArchiveConformance, GlobalSettingsFileTextOfTheDefaults)
{
    CArchiveNode root;
    WriteGlobalSettingsNode(root, GlobalSettings(), IsoColorSettings(), GetIsoModeTable());
    const std::string body = Body(root);
    const char* expected[] = {
        "{\r\n"
        "  cold_warm = int(1)\r\n"
        "  cpecid_orientation = int(0)\r\n"
        "  init_animation = bool(false)\r\n"
        "  light_intensity = double(0.3)\r\n"
        "  play_intro = bool(true)\r\n"
        "  update_check = bool(true)\r\n"
        "  viewmode = int(1)\r\n"
        "  viewmode2D = bool(false)\r\n"
        "  image_export = {\r\n"
        "    fitcontent = int(0)\r\n"
        "    height = int(1080)\r\n"
        "    maxsize = int(1920)\r\n"
        "    width = int(1920)\r\n"
        "  }\r\n"
        "  iso_color = {\r\n"
        "    color_level = int(10)\r\n"
        "    color_limit = int(2)\r\n"
        "    color_map = int(0)\r\n"
        "    gradient = int(0)\r\n"
        "    line_mode = int(0)\r\n"
        "    placement = int(3)\r\n"
        "    show_convex = int(2)\r\n"
        "    per_mode = {\r\n",
        "  }\r\n"
        "  language = {\r\n"
        "    interface = string(\"!x-sys-default-locale\")\r\n"
        "  }\r\n"
        "  tridesign = {\r\n"
        "    sektol = double(0.1)\r\n"
        "    submin = int(1)\r\n"
        "    tanangle = double(1.588249619315)\r\n"
        "    trisize = double(1000)\r\n"
        "  }\r\n"
        "}",
    };
    EXPECT_EQ(body.substr(0, std::string(expected[0]).size()), expected[0]);
    const std::string tail = expected[1];
    ASSERT_GE(body.size(), tail.size());
    EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
}

// The text form ends an array at a lone ";"
// and reads every inner array with the element type of the first one; its
// reader takes no year before 1970 nor beyond four digits. A tree it could not read back is refused
// with kind 1 instead of being saved, and the binary form still takes it,
// except a time after the year 9999: a binary file holding one would open and
// then fail every save as text, so neither form takes it.
TEST(ArchiveConformance, TextSavesOnlyWhatLoadsAgain)
{
    auto ints = [](std::initializer_list<int> v) {
        CArchiveValueArray a;
        for (int i : v)
            a.push_back(CArchiveValue::Int(i));
        return CArchiveValue::Array(std::move(a));
    };
    CArchiveNode one;
    one.SetInt("a", 1);
    std::tm tm{};
    tm.tm_year = 69;
    tm.tm_mon = 11;
    tm.tm_mday = 31;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    const std::int64_t before1970 = std::mktime(&tm);

    const struct {
        const char* what;
        std::string name;
        CArchiveValue value;
        bool binaryTakesIt = true;
    } refused[] = {
        {"empty first inner array", "v", CArchiveValue::Array({CArchiveValue::Array(), ints({1})})},
        {"empty later inner array", "v", CArchiveValue::Array({ints({1}), CArchiveValue::Array()})},
        {"empty inner node array", "v",
         CArchiveValue::Array({CArchiveValue::NodeArray({one}), CArchiveValue::NodeArray()})},
        {"inner arrays of two types", "v",
         CArchiveValue::Array({ints({1}), CArchiveValue::Array({CArchiveValue::Double(1.5)})})},
        {"time before 1970", "v", CArchiveValue::Time(before1970)},
        // Read back, its year's digits stopped counting at 10^9.
        {"time after the year 9999", "v", CArchiveValue::Time(std::int64_t(1) << 50), false},
        {"time in the year 10000", "v", CArchiveValue::Time(253402300800 + 180 * 86400), false},
    };
    for (const auto& c : refused) {
        CArchiveNode root;
        root.SetValue(c.name, c.value);
        int kind = 0;
        try {
            CArchive2::SaveToString(root, CArchive2::modeText);
        } catch (const CArchive2Exception& e) {
            kind = e.GetKind();
        }
        EXPECT_EQ(kind, 1) << c.what;
        if (!c.binaryTakesIt) {
            kind = 0;
            try {
                CArchive2::SaveToString(root, CArchive2::modeBinary);
            } catch (const CArchive2Exception& e) {
                kind = e.GetKind();
            }
            EXPECT_EQ(kind, 1) << c.what;
            continue;
        }
        CArchiveNode back;
        LoadBytes(CArchive2::SaveToString(root, CArchive2::modeBinary), back);
        ExpectSameTree(root, back, c.what);
    }

    // A zero byte in a string or a name, which only the binary form can hold
    // raw, goes through the text form and back through the binary form.
    {
        CArchiveNode zeros;
        zeros.SetString("v", std::string_view("a\0b\\0", 5));
        zeros.SetInt(std::string("v\0w", 3), 1);
        zeros.AddChild(std::string_view("\0", 1)).SetString("x", std::string_view("\0\0", 2));
        CArchiveNode fromText;
        LoadBytes(CArchive2::SaveToString(zeros, CArchive2::modeText), fromText);
        ExpectSameTree(zeros, fromText, "zero bytes through the text form");
        CArchiveNode fromBinary;
        LoadBytes(CArchive2::SaveToString(fromText, CArchive2::modeBinary), fromBinary);
        ExpectSameTree(zeros, fromBinary, "zero bytes through both forms");
    }

    // Inner arrays and node arrays that are filled load again.
    CArchiveNode root;
    root.SetValue("arrays", CArchiveValue::Array({ints({1, 2}), ints({3})}));
    root.SetValue("nodeArrays", CArchiveValue::Array({CArchiveValue::NodeArray({one}),
                                                      CArchiveValue::NodeArray({one, CArchiveNode()})}));
    const std::string text = CArchive2::SaveToString(root, CArchive2::modeText);
    EXPECT_NE(text.find("  arrays = array<array<int>>(1, 2;, 3;;)\r\n"), std::string::npos) << text;
    CArchiveNode back;
    LoadBytes(text, back);
    ExpectSameTree(root, back);
}

// Counts in a binary file claim at most what the rest of the file could hold,
// but nested arrays and node arrays each claim the same rest again: sizing
// every level by its claim before reading it would let a small file ask for
// gigabytes.
TEST(ArchiveConformance, NestedCountsDoNotMultiplyTheAllocation)
{
    if (!CanCountAllocations())
        GTEST_SKIP() << "allocations are counted only in sanitizer builds";
    const std::string header = Le32(0x0020A1E4) + Le32(0x00010000);
    constexpr std::size_t kFileSize = 256u << 10;
    constexpr int kLevels = 200;

    // Node arrays: every level is one node holding one node array.
    std::string nodes = header;
    for (int i = 0; i < kLevels; ++i)
        nodes += Le32(1) + Le32(0) + Le32(9) + Le32(std::uint32_t(kFileSize / 8 - 16 * kLevels));
    nodes.resize(kFileSize, '\0');

    // Arrays of arrays, ints at the bottom.
    std::string arrays = header + Le32(1) + Le32(0) + Le32(5);
    for (int i = 0; i < kLevels; ++i)
        arrays += Le32(std::uint32_t(kFileSize / 8 - 8 * kLevels)) + Le32(i + 1 < kLevels ? 5 : 1);
    arrays.resize(kFileSize, '\0');

    constexpr std::uint64_t kBudget = std::uint64_t(64) << 20;
    EXPECT_LT(AllocatedByFailingLoad(nodes), kBudget);
    EXPECT_LT(AllocatedByFailingLoad(arrays), kBudget);
}
