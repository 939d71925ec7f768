/*
 * Drives the settings sections from start to save through real files in a temporary folder. The
 * fixture points XDG_CONFIG_HOME there and records log lines, message boxes and output lines,
 * while Register hooks small in-memory values and profile lists into the sections. Restart plays a
 * program start: it resets the values, registers the hooks again, sets the defaults and then loads
 * the files, an order the tests depend on because files are merged over defaults. A typical test
 * restarts, changes and saves something, then restarts again and compares. The last test stands
 * apart and checks the language list.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/log/Log.h"
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Basic/settings/SettingsSections.h"
#include "Lumo_Basic/strings/UILanguage.h"

namespace fs = std::filesystem;

namespace {

struct SListProfile : SConfigProfile {
    static constexpr uint32_t kNewEntryNameId = 32156;
    int value = 0;
    bool operator==(const SListProfile& o) const { return name == o.name && value == o.value; }
    void ReadNode(const CArchiveNode& node) { value = node.GetInt("value", value); }
    void WriteNode(CArchiveNode& node) const { node.SetInt("value", value); }
};
using TestList = CConfigStorage<SListProfile>;

// What a test sees of the program: log lines of level 1 and up, message
// boxes and output lines.
struct CaptureSink : CLogSink {
    std::vector<std::string> lines;
    void Write(int, const std::string& text) override { lines.push_back(text); }
};
// A global, because the output callback is a plain function that cannot capture the fixture. SetUp
// empties it, but Restart does not, so lines from before a restart stay.
std::vector<std::pair<int, std::string>> g_output;
void CaptureOutput(OutputChannel channel, const std::string& text)
{
    g_output.emplace_back(channel, text);
}

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

class SettingsSectionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Records just the variables that are set. TearDown unsets both and puts back the recorded
        // ones, so a variable that was missing is missing again.
        for (const char* var : {"XDG_CONFIG_HOME", "HOME"})
            if (const char* v = std::getenv(var))
                savedEnv.emplace_back(var, v);
        char tmpl[] = "/tmp/kestrova-settings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        tmp = tmpl;
        // The config folder is not created here, so a first start has to create it along with the
        // settings folder.
        setenv("XDG_CONFIG_HOME", (tmp / "config").c_str(), 1);
        folder = tmp / "config" / "Kestrova";

        // Settings live on the UI thread; message boxes open only there.
        CUIThreadTaskQueue::GetInstance().MarkUIThread();
        RegisterLogSink(1, &log);
        SetMessageBoxCallback([this](const std::string& text, unsigned type) {
            boxes.emplace_back(text, type);
            return static_cast<int>(IDOK);
        });
        SetOutputCallback(CaptureOutput);
        g_output.clear();
        Register();
    }

    void TearDown() override
    {
        // The hooks capture this and refer to the fixture's lists, and the log sink is a member,
        // so both are detached before the fixture is destroyed.
        ResetSettingsSections();
        RemoveLogSink(&log);
        SetMessageBoxCallback({});
        SetOutputCallback(nullptr);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("HOME");
        for (const auto& [var, value] : savedEnv)
            setenv(var.c_str(), value.c_str(), 1);
        std::error_code ec;
        fs::permissions(tmp, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(tmp, ec);
    }

    // The sections as the program wires them, with small stand-in contents.
    void Register()
    {
        SSettingsSectionHooks settings;
        settings.read = [this](const CArchiveNode& r) { global = r.GetInt("light", global); };
        // Returns true on each call: unlike a list, this value has no modified flag that could say
        // there is nothing to write.
        settings.write = [this](CArchiveNode& r) {
            r.SetInt("light", global);
            return true;
        };
        SetSettingsSectionHooks(ESettingsSection::Settings, settings);

        SSettingsSectionHooks print;
        print.read = [this](const CArchiveNode& r) { margin = r.GetInt("margin-left", margin); };
        print.write = [this](CArchiveNode& r) {
            r.SetInt("margin-left", margin);
            return true;
        };
        SetSettingsSectionHooks(ESettingsSection::PrintSettings, print);

        auto defaults = [](TestList& list, std::vector<const char*> names) {
            // The list is captured by reference and must outlive the hook; the names are copied,
            // because the parameter is gone by the time the hook runs.
            return [&list, names] {
                for (const char* n : names) {
                    list.Add(-1);
                    list[list.GetCount() - 1].name = n;
                }
                list.SetCurrent(0);
            };
        };
        // The second argument tells whether the list is in use. Left empty, as for the colors, it
        // counts as on; where it returns false, as for views and tools, the list gets no defaults
        // and no line in the start-up log.
        SetSettingsSectionHooks(ESettingsSection::Colors,
                                MakeProfileListHooks(colors, {}, defaults(colors, {"Screen", "Printer"})));
        SetSettingsSectionHooks(ESettingsSection::MassDis,
                                MakeProfileListHooks(massdis, [] { return true; }, defaults(massdis, {"M1", "M2"})));
        SetSettingsSectionHooks(ESettingsSection::Export2D,
                                MakeProfileListHooks(export2d, [] { return true; }, defaults(export2d, {"P"})));
        SetSettingsSectionHooks(ESettingsSection::Export3D,
                                MakeProfileListHooks(export3d, [] { return true; }, defaults(export3d, {"P"})));
        SetSettingsSectionHooks(ESettingsSection::ViewSetups,
                                MakeProfileListHooks(views, [] { return false; }, defaults(views, {"V"})));
        SetSettingsSectionHooks(ESettingsSection::ToolDim,
                                MakeProfileListHooks(tools, [] { return false; }, defaults(tools, {"T"})));
    }

    // A restart: fresh in-memory settings, defaults, then the files.
    void Restart()
    {
        // Assigns to the existing objects, so references held by hooks stay valid. The log and
        // boxes are emptied before the load, so tests see just this start.
        colors = massdis = export2d = export3d = views = tools = TestList();
        global = 1;
        margin = 0;
        log.lines.clear();
        boxes.clear();
        ResetSettingsSections();
        Register();
        InitDefaultSettings();
        LoadAllSettings();
    }

    fs::path File(const char* section) const { return folder / (std::string(section) + ".dat"); }

    std::vector<std::pair<std::string, std::string>> savedEnv;
    fs::path tmp;
    fs::path folder;
    CaptureSink log;
    std::vector<std::pair<std::string, unsigned>> boxes;

    int global = 1;
    int margin = 0;
    TestList colors, massdis, export2d, export3d, views, tools;
};

} // namespace

TEST_F(SettingsSectionsTest, FirstStartCreatesFolderAndKeepsDefaults)
{
    Restart();
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(boxes.empty());
    // No files exist yet, so each section logs its opening line without a done line of its own;
    // only the two groups report done. The switched-off lists do not appear.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Reading settings.", "Reading printer settings.",
                                                   "Reading configuration: done.", "Reading color setups.",
                                                   "Reading mass distribution profiles.", "Reading 2D export profiles.",
                                                   "Reading 3D export profiles.", "Reading archive data: done."}));
    EXPECT_EQ(colors.GetCount(), 2u);
    EXPECT_EQ(massdis.GetCount(), 2u);
    EXPECT_EQ(export2d.GetCount(), 1u);
    EXPECT_TRUE(views.IsEmpty());   // switched off: no defaults
    EXPECT_TRUE(tools.IsEmpty());
    EXPECT_EQ(GetSettingsPath("colors"), File("colors"));
    EXPECT_EQ(GetSettingsPath(""), folder);
}

TEST_F(SettingsSectionsTest, RoundTripThroughTheFolder)
{
    Restart();
    global = 7;
    margin = 12;
    ASSERT_TRUE(colors.Add(0));
    colors[2].value = 99;
    ASSERT_TRUE(colors.SetCurrent(2));
    ASSERT_TRUE(SaveGlobalSettings());
    ASSERT_TRUE(SavePrintSettings());
    ASSERT_TRUE(SaveColorSetups());
    EXPECT_FALSE(colors.IsModified());
    EXPECT_FALSE(SaveColorSetups());   // unchanged: nothing written
    EXPECT_TRUE(g_output.empty());
    // With start 0, rfind can match just at the beginning, so this is a prefix test; the save
    // wrote the text form.
    EXPECT_EQ(ReadFile(File("colors")).rfind("# TALMO Archive Text File", 0), 0u);
    // Lists the user never changed since reading are not written.
    export2d.SetModified(false);
    EXPECT_FALSE(Save2DExportProfiles());
    EXPECT_FALSE(fs::exists(File("drawing_export_settings")));

    Restart();
    EXPECT_EQ(global, 7);
    EXPECT_EQ(margin, 12);
    // Screen and Printer match the defaults by name and are overwritten in place, and Copy of
    // Screen is appended, so the count is 3 and not 5.
    ASSERT_EQ(colors.GetCount(), 3u);
    EXPECT_EQ(colors[2].name, "Copy of Screen");
    EXPECT_EQ(colors[2].value, 99);
    EXPECT_EQ(colors.GetCurrentIndex(), 2);
    EXPECT_FALSE(colors.IsModified());
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "Reading color setups: done."), log.lines.end());
}

TEST_F(SettingsSectionsTest, BinaryFileIsReadAndRewrittenAsText)
{
    fs::create_directories(folder);
    CArchiveNode root;
    root.SetInt("light", 5);
    // Placed before the start, so LoadAllSettings meets the binary form; the value 5 differs from
    // the default 1, which shows it was read.
    CArchive2(File("settings")).Save(root, CArchive2::modeBinary);
    Restart();
    EXPECT_EQ(global, 5);
    // Writes although the value was not changed since the read; in the test with damaged files the
    // same call returns false.
    ASSERT_TRUE(SaveGlobalSettingsAtExit());
    EXPECT_EQ(ReadFile(File("settings")).rfind("# TALMO Archive Text File", 0), 0u);
}

TEST_F(SettingsSectionsTest, UnreadableFilesKeepDefaultsAndStayUntilAChange)
{
    Restart();
    // Saved before the damage, so that a value of 4 after the restart shows reading went on past
    // the broken files.
    massdis[1].value = 4;
    massdis.SetModified(true);
    ASSERT_TRUE(SaveMassDisProfiles());

    const std::string badSettings = "# TALMO Archive Text File\r\nroot {\r\n  int light = ";   // truncated
    // The length 9 is needed because the bytes include zeros, where a plain C string would end.
    const std::string badColors = std::string("\xE4\xA1\x20\x00\x00\x00\x01\x00\x63", 9);       // binary, broken
    WriteFile(File("settings"), badSettings);
    WriteFile(File("colors"), badColors);
    Restart();

    // One message, naming both files; everything else read.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first.rfind("Error while reading application settings.", 0), 0u);
    EXPECT_NE(boxes[0].first.find(File("settings").string()), std::string::npos);
    EXPECT_NE(boxes[0].first.find(File("colors").string()), std::string::npos);
    EXPECT_EQ(global, 1);
    EXPECT_EQ(colors.GetCount(), 2u);
    EXPECT_EQ(massdis[1].value, 4);   // sections after the damaged ones were read
    EXPECT_EQ(GetDamagedSettingsFiles().size(), 2u);

    // Without a change nothing replaces the damaged files.
    EXPECT_FALSE(SaveGlobalSettingsAtExit());
    EXPECT_EQ(ReadFile(File("settings")), badSettings);
    EXPECT_EQ(ReadFile(File("colors")), badColors);

    // A change writes the section, keeping the old file beside it.
    colors[0].value = 3;
    // Writing the field does not set the flag, which SaveColorSetups needs to write.
    colors.SetModified(true);
    ASSERT_TRUE(SaveColorSetups());
    EXPECT_EQ(ReadFile(File("colors").string() + ".bad"), badColors);
    // Colors left the list of damaged files once its new file was written; settings is still on
    // it.
    EXPECT_EQ(GetDamagedSettingsFiles().size(), 1u);
    global = 8;
    ASSERT_TRUE(SaveGlobalSettings());
    EXPECT_EQ(ReadFile(File("settings").string() + ".bad"), badSettings);

    Restart();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(global, 8);
    EXPECT_EQ(colors[0].value, 3);
}

TEST_F(SettingsSectionsTest, AnOlderBadCopyIsNotOverwritten)
{
    fs::create_directories(folder);
    WriteFile(File("colors"), "garbage one");
    WriteFile(File("colors").string() + ".bad", "older garbage");
    Restart();
    // A change is needed for the save to replace the file. The old content is then kept as .bad1,
    // because .bad is taken.
    colors.SetModified(true);
    ASSERT_TRUE(SaveColorSetups());
    EXPECT_EQ(ReadFile(File("colors").string() + ".bad"), "older garbage");
    EXPECT_EQ(ReadFile(File("colors").string() + ".bad1"), "garbage one");
}

TEST_F(SettingsSectionsTest, NoFolderWritesNothingAnywhere)
{
    // A settings base that is a regular file: the folder cannot be created.
    WriteFile(tmp / "config", "not a folder");
    Restart();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "Can not create folder for user data. Application settings will not be saved. Please "
                              "contact your system administrator.");
    // The mask picks the icon bits from the message box type, so the button choice does not
    // matter.
    EXPECT_EQ(boxes[0].second & 0xF0u, static_cast<unsigned>(MB_ICONWARNING));
    EXPECT_EQ(colors.GetCount(), 2u);

    colors.SetModified(true);
    EXPECT_FALSE(SaveColorSetups());
    // The flag stays set after a failed save, so a later one can still write the change.
    EXPECT_TRUE(colors.IsModified());
    ASSERT_EQ(g_output.size(), 1u);
    EXPECT_EQ(g_output[0].first, OUTPUT_APPLICATION);
    EXPECT_EQ(g_output[0].second, "Error while storing color settings: The folder for user data is not available.");

    // Neither variable: no folder at all, and no file at the root.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    EXPECT_TRUE(GetSettingsPath("").empty());
    EXPECT_TRUE(GetSettingsPath("settings").empty());
    EXPECT_FALSE(SaveGlobalSettings());
    // These are the paths that joining an empty base with the rest would give.
    EXPECT_FALSE(fs::exists("/settings.dat"));
    EXPECT_FALSE(fs::exists("/.config/Kestrova/settings.dat"));
}

// A relative XDG_CONFIG_HOME is treated like an unset one, so both cases end at .config below
// HOME.
TEST_F(SettingsSectionsTest, HomeConfigWhenXdgUnsetOrRelative)
{
    setenv("HOME", (tmp / "home").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(GetSettingsPath("colors"), tmp / "home" / ".config" / "Kestrova" / "colors.dat");
    setenv("XDG_CONFIG_HOME", "relative/dir", 1);
    EXPECT_EQ(GetSettingsPath(""), tmp / "home" / ".config" / "Kestrova");
}

TEST_F(SettingsSectionsTest, EachListReportsItsOwnSaveFailure)
{
    Restart();
    struct Case {
        const char* section;
        TestList* list;
        bool (*save)();
        const char* text;
    };
    const Case cases[] = {
        {"colors", &colors, SaveColorSetups, "Error while storing color settings: "},
        {"massdis_settings", &massdis, SaveMassDisProfiles, "Error while storing mass distribution profiles: "},
        {"drawing_export_settings", &export2d, Save2DExportProfiles, "Error while storing 2D export profiles: "},
        {"cad_export_settings", &export3d, Save3DExportProfiles, "Error while storing 3D export profiles: "},
    };
    for (const Case& c : cases) {
        // A folder where the file should be: the save cannot replace it.
        fs::create_directories(File(c.section) / "x");
        // Cleared per section, so the count of 1 below covers just this save.
        g_output.clear();
        c.list->SetModified(true);
        EXPECT_FALSE(c.save()) << c.section;
        EXPECT_TRUE(c.list->IsModified()) << c.section;
        ASSERT_EQ(g_output.size(), 1u) << c.section;
        EXPECT_EQ(g_output[0].second.rfind(c.text, 0), 0u) << g_output[0].second;
        // Longer than the fixed text, so a reason follows it.
        EXPECT_GT(g_output[0].second.size(), std::string(c.text).size());
    }
    // Checked apart from the loop because this section has no list and no modified flag to look
    // at.
    global = 3;
    fs::create_directories(File("settings") / "x");
    g_output.clear();
    EXPECT_FALSE(SaveGlobalSettings());
    ASSERT_EQ(g_output.size(), 1u);
    EXPECT_EQ(g_output[0].second.rfind("Error while storing project settings: ", 0), 0u);
}

TEST(ApplyUILanguage, PreferredLanguagesOfTheIndex)
{
    SetPreferredUILanguages(BuildLanguageList({"de-DE"}));
    EXPECT_TRUE(ApplyUILanguage(0));   // the system's default: nothing set
    EXPECT_EQ(GetPreferredUILanguages().front(), "de-DE");

    ASSERT_TRUE(ApplyUILanguage(4));
    std::vector<std::string> p = GetPreferredUILanguages();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0], "fr-FR");
    EXPECT_EQ(p[1], "en-US");

    // Index 1 puts en-US first, where index 4 had it second behind fr-FR, and the list shrinks
    // from three entries to two.
    ASSERT_TRUE(ApplyUILanguage(1));
    p = GetPreferredUILanguages();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0], "en-US");
    SetPreferredUILanguages(BuildLanguageList({}));
}
