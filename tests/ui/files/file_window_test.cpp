// The file window on the headless application over a temporary root with
// real files: the tree and the list, the buttons of each use, saving by
// name and over a file, deleting, and copying ticked files.
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/acquisition_states.h"
#include "acquisition/run_control.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "platform/fs/instrument_media.h"
#include "storage/file_copy.h"
#include "core/file_layer.h"
#include "storage/record_reader.h"
#include "core/storage_media.h"
#include "support/temp_root.h"
#include "tests/ui/shell/shell_fixture.h"
#include "ui/files/file_operations.h"
#include "ui/files/wnd_fichier.h"
#include "ui/shell/message_services.h"
#include "ui/shell/text_keypad.h"
#include "ui/shell/ui_action_queue.h"

namespace {

// The timer that drives the window's deferred steps; RunSteps ticks it by hand until it is no
// longer set.
constexpr uint32_t kStepTimer = 40;
// Child indices of these buttons in grdFichier, so a change of the child order in the markup must
// be followed here.
constexpr int kOpen = 6, kName = 7, kSaveOver = 8, kNewFolder = 9, kDelete = 10, kMultiOn = 14;

// Drives the window as a user would: Open sets the globals and shows it, Select and Press work the
// lists and buttons, Answer and TypeAndValidate serve the popup that follows. A press may just
// queue work, so RunSteps runs the deferred steps and waits for the worker, and RunUiActions runs
// the queued saves, before a test looks at the files.
class FileWindow : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // These globals outlive a test, so a test starts from the default setup, an empty queue,
        // both lists enabled and multiple selection off.
        ResetSetupToDefaults();
        gSavedState.Language = 0;
        ClearQueue();
        ResetFileWindowState();
        gFileManagerFolderListEnabled = 1;
        gFileManagerFileListEnabled = 1;
        gFileManagerMultiSelect = 0;
        // Every use starts at the medium's root.
        for (uint8_t use = 0; use < 4; ++use) GetFolderOfUse(use)[0] = '\0';
        gSavedState.FolderState = 9876;
        FsClearMediumFaults();
    }
    void TearDown() override {
        // Popups are closed and settled before the queue is emptied, so that actions they leave
        // behind do not reach the next test.
        CloseAllPopups();
        Settle();
        ClearQueue();
        gAcquisitionState = kAcqIdle;
        FsClearMediumFaults();
    }
    void Open(uint8_t use, uint8_t openMode) {
        // The use and the mode must be set before the window opens. A test that needs other list
        // switches sets those before it calls Open.
        gSavedState.ActiveUse = use;
        gFileManagerOpenMode = openMode;
        ASSERT_EQ(OpenWindow(kFileWindow), S_OK);
        Settle();
        Layout();
        ASSERT_EQ(TopClass(), "Wnd_Fichier");
    }
    // Looks in the popup on top and nowhere else, so the same call serves the file window, the
    // question and the keypad in turn. Gives null when there is no popup or the name is not found.
    template <class T>
    static XRPtr<T> Named(const char* name) {
        XRPtr<T> found;
        XRPtr<IXRCustomUserControlBase> top;
        if (gPopupStack[gPopupDepth] && SUCCEEDED(gPopupStack[gPopupDepth]->GetRuntimeControl(&top)))
            top->FindName(name, &found);
        return found;
    }
    static bool Shown(int child) {
        // Starts as collapsed, so a missing child counts as hidden.
        XRVisibility visibility = XRVisibility_Collapsed;
        if (IXRUIElement* e = Child(Named<IXRGrid>("grdFichier"), child)) e->GetVisibility(&visibility);
        return visibility == XRVisibility_Visible;
    }
    // One digit for each button, in the order open, name, save over, new folder, delete: "01011"
    // means name, new folder and delete are shown.
    static std::string ShownButtons() {
        std::string shown;
        for (int child : {kOpen, kName, kSaveOver, kNewFolder, kDelete}) shown += Shown(child) ? '1' : '0';
        return shown;
    }
    static void Press(const char* grid, int index) { Click(Child(Named<IXRGrid>(grid), index)); }
    static void Touch(const char* list) {
        XRMouseButtonEventArgs args;
        if (auto l = Named<IXRListBox>(list)) l->OnPointerDown(&args);
    }
    static void Select(const char* list, int index) {
        Touch(list);
        if (auto l = Named<IXRListBox>(list)) l->SetSelectedIndex(index);
        Layout();
    }
    static int Count(const char* list) {
        XRPtr<IXRUIElementCollection> items;
        // -1 tells a list that was not found from an empty one.
        int count = -1;
        if (auto l = Named<IXRListBox>(list); l && SUCCEEDED(l->GetItems(&items))) items->GetCount(&count);
        return count;
    }
    static std::u16string ItemText(const char* list, int index) {
        XRPtr<IXRUIElementCollection> items;
        XRPtr<IXRUIElement> item;
        auto l = Named<IXRListBox>(list);
        if (!l || FAILED(l->GetItems(&items)) || FAILED(items->GetItem(index, &item))) return u"<none>";
        auto* grid = FileItemGrid(item.Get());
        if (!grid) {
            auto* entry = dynamic_cast<IXRListBoxItem*>(item.Get());
            XRValue content;
            if (entry) entry->GetContent(&content);
            return content.type == XRValueType_String ? content.string : u"<none>";
        }
        // A file item: its name is the text block of column 1, row 0.
        for (int i = 0; grid && i < 4; ++i) {
            auto* block = dynamic_cast<IXRTextBlock*>(Child(XRPtr<IXRGrid>(grid), i));
            int row = 0;
            if (block && SUCCEEDED(block->GetAttachedProperty("Grid.Row", &row)) && row == 0) {
                std::u16string text;
                block->GetText(&text);
                return text;
            }
        }
        return u"<none>";
    }
    static std::string ErrorShown() {
        std::string text;
        for (const char16_t* c = gErrorText; *c; ++c) text += static_cast<char>(*c < 128 ? *c : '?');
        return text;
    }
    // The grid a file item holds, null for a text item.
    static IXRGrid* FileItemGrid(IXRUIElement* item) {
        auto* entry = dynamic_cast<IXRListBoxItem*>(item);
        XRValue content;
        if (!entry || FAILED(entry->GetContent(&content)) || content.type != XRValueType_Object) return nullptr;
        auto* grid = dynamic_cast<IXRGrid*>(content.object.Get());
        // The reference held by the content value is released here, so the returned pointer is
        // borrowed: it is good while the item keeps its grid.
        FreeXRValue(&content);
        return grid;
    }
    // Answers the question on top: OK or cancel.
    static void Answer(bool yes) {
        // A refused action can leave an error window where the question was expected, so the error
        // text is added to the message.
        ASSERT_EQ(TopClass(), "Wnd_Attention") << ErrorShown();
        Press("grdAttention", yes ? 2 : 3);
    }
    // The text is set on the box directly, without key presses. Child 0 is the box and child 7 the
    // key that confirms.
    static void TypeAndValidate(const std::u16string& text) {
        ASSERT_EQ(TopClass(), "Wnd_Texte");
        auto* box = dynamic_cast<IXRTextBox*>(Child(Named<IXRGrid>("grdTexte"), 0));
        ASSERT_NE(box, nullptr);
        box->SetText(text.c_str());
        Press("grdTexte", 7);
    }
    // Runs the window's deferred steps (and waits for its worker) until
    // nothing is pending.
    static void RunSteps() {
        // Both conditions are needed: the worker may still be busy with the timer off, and a step
        // may be waiting with the worker idle. 400 rounds with a 5 ms sleep give at least 2
        // seconds. On running out the helper returns without a failure, and the test's own checks
        // decide.
        for (int i = 0; i < 400 && (TimerSet(kStepTimer) || gFileWorkerBusy.load()); ++i) {
            Dispatch();
            Settle();
            ShellFixture::Tick(kStepTimer);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Dispatch();
        Settle();
        Layout();
    }
    // A configuration file is expected to hold the raw bytes of gSetup, so file and record are
    // compared as strings.
    static std::string SetupImage() {
        return std::string(reinterpret_cast<const char*>(&gSetup), sizeof gSetup);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the media's folders
    // exist while windows are open.
    TempRoot root;
};

TEST_F(FileWindow, TheTreeIsDepthFirstTheListNewestFirstAndOddFoldersAreFiles) {
    root.Write("SD card/Essais/Serie/x.cnf", "x");
    root.Write("SD card/Essais/old.cnf", "1");
    root.Write("SD card/Essais/new.rec", "22");
    root.Write("SD card/Essais/same-b.txt", "3");
    root.Write("SD card/Essais/same-a.txt", "4");
    root.Write("SD card/Autre/y.txt", "y");
    // Times are set by hand, so the order does not hang on how fast the files are written: new.rec
    // at +30 minutes, the two same files at +10, old.cnf at 0 and Lecture at -1.
    const auto base = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(root.path() + "/SD card/Essais/old.cnf", base);
    std::filesystem::last_write_time(root.path() + "/SD card/Essais/new.rec", base + std::chrono::minutes(30));
    std::filesystem::last_write_time(root.path() + "/SD card/Essais/same-b.txt", base + std::chrono::minutes(10));
    std::filesystem::last_write_time(root.path() + "/SD card/Essais/same-a.txt", base + std::chrono::minutes(10));
    // A read-only folder carries more than the folder bit: listed as a file.
    std::filesystem::create_directories(root.path() + "/SD card/Essais/Lecture");
    chmod((root.path() + "/SD card/Essais/Lecture").c_str(), 0555);
    std::filesystem::last_write_time(root.path() + "/SD card/Essais/Lecture", base - std::chrono::minutes(1));
    // A chain of folders past the path limit is neither listed nor walked.
    std::string deep = "SD card/Essais/Serie";
    // The path down to Serie is 21 characters with its medium, and a level adds 46: five levels
    // make 251, six make 297, beyond the 259 that PathInsideMedium accepts.
    for (int i = 0; i < 6; ++i) deep += "/" + std::string(45, char('a' + i));
    std::filesystem::create_directories(root.path() + "/" + deep);
    // The setting holds the path below the medium, without the medium's name.
    std::snprintf(gSavedState.FileWindowFolder, sizeof gSavedState.FileWindowFolder, "\\Essais\\");

    Open(0, 1);
    ASSERT_GE(Count("lstDossier"), 5);
    EXPECT_EQ(ItemText("lstDossier", 0), u"\\SD card\\");
    EXPECT_EQ(ItemText("lstDossier", 1), u"\t\u25BAAutre");
    EXPECT_EQ(ItemText("lstDossier", 2), u"\t\u25BAEssais");
    EXPECT_EQ(ItemText("lstDossier", 3), u"\t\t\t\u25BASerie");
    // Serie's first five descendants fit the limit, the sixth does not.
    int deepest = 0;
    for (int i = 0; i < Count("lstDossier"); ++i)
        if (ItemText("lstDossier", i).find(u"ffff") != std::u16string::npos) ++deepest;
    EXPECT_EQ(deepest, 0);
    for (int i = 0; i < Count("lstDossier"); ++i)
        if (ItemText("lstDossier", i).find(u"eeee") != std::u16string::npos) ++deepest;
    EXPECT_EQ(deepest, 1);
    // The folder setting preselects Essais, whose files show newest first.
    EXPECT_EQ(gFileManagerFolderIndex, 2);
    // Five items: the four files and Lecture. Serie, an ordinary folder, appears in the tree and
    // not here.
    ASSERT_EQ(Count("lstFichier"), 5);
    const std::u16string expected[] = {u"new.rec", u"same-a.txt", u"same-b.txt", u"old.cnf", u"Lecture"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ItemText("lstFichier", i), expected[i]) << i;
    chmod((root.path() + "/SD card/Essais/Lecture").c_str(), 0755);
}

TEST_F(FileWindow, ButtonSetsFollowUseModeAndSelection) {
    root.Write("SD card/a.cnf", "a");
    const struct {
        uint8_t use, openMode, folderList, fileList;
        bool selectFile;
        const char* shown;  // open, name, save over, new folder, delete
    } cases[] = {
        {0, 1, 1, 1, false, "00001"},  // the root folder selected: delete shows
        {0, 1, 1, 1, true, "10001"},
        {0, 0, 1, 1, false, "01011"},
        {0, 0, 1, 1, true, "01111"},
        {2, 0, 1, 1, true, "01011"},
        {1, 0, 1, 0, false, "00011"},  // a recording folder: new folder only
        {1, 0, 0, 1, true, "01001"},   // a recording file: name only
        {3, 1, 0, 1, true, "10001"},
    };
    for (const auto& c : cases) {
        gFileManagerFolderListEnabled = c.folderList;
        gFileManagerFileListEnabled = c.fileList;
        Open(c.use, c.openMode);
        if (c.selectFile) Select("lstFichier", 0);
        EXPECT_EQ(ShownButtons(), c.shown) << int(c.use) << " " << int(c.openMode) << " " << c.selectFile;
        // The window is closed after a case, so the next one opens afresh with its own globals.
        CloseAllPopups();
        Settle();
    }
    // With the recording use the USB key is never offered.
    std::filesystem::create_directories(root.path() + "/USB HD");
    gFileManagerFolderListEnabled = 1;
    gFileManagerFileListEnabled = 0;
    Open(1, 0);
    // The folder of the USB key exists at this point, so the hidden button comes from the use and
    // not from an absent medium.
    EXPECT_FALSE(Shown(3));
}

TEST_F(FileWindow, ATypedNameIsSavedCleanedAndSavingOverReplacesTheFileWhole) {
    Open(0, 0);
    Select("lstDossier", 0);
    Press("grdFichier", kName);
    TypeAndValidate(u"a/b:c");
    // Confirming the name queues the save; the file is looked for after the UI action queue has
    // run.
    RunUiActions();
    Dispatch();
    ASSERT_TRUE(root.Exists("SD card/a_b_c.cnf"));
    EXPECT_TRUE(root.Read("SD card/a_b_c.cnf") == SetupImage());
    EXPECT_STREQ(gSavedState.FileWindowFolder, "\\");

    // Names that would name no file are refused.
    for (const char16_t* bad : {u"", u".", u".."}) {
        Press("grdFichier", kName);
        TypeAndValidate(bad);
        RunSteps();
        EXPECT_EQ(TopClass(), "Wnd_Erreur");
        // A refused name must leave nothing in the queue that could still write a file.
        EXPECT_EQ(gUiActionCount.load(), 0);
        // The error has to go before the next round, since Press looks for grdFichier in the popup
        // on top.
        PopPopup();
    }

    // Over the file: the new image replaces it once whole.
    const std::string before = root.Read("SD card/a_b_c.cnf");
    gSetup.DateFormat = 2;
    const std::string changed = SetupImage();
    // The images must differ, or the check after the save would pass without a write.
    ASSERT_FALSE(changed == before);
    ASSERT_EQ(Count("lstFichier"), 1) << ErrorShown();
    Select("lstFichier", 0);
    Press("grdFichier", kSaveOver);
    Answer(true);
    RunSteps();
    RunUiActions();
    EXPECT_TRUE(root.Read("SD card/a_b_c.cnf") == changed);
    // The name with ~new belongs to the temporary file of the replacement, which must be gone
    // after success.
    EXPECT_FALSE(root.Exists("SD card/a_b_c~new.cnf"));
}

TEST_F(FileWindow, ARefusedOrFailedSaveOverKeepsTheOldFile) {
    root.Write("SD card/old.cnf", "the old configuration");
    Open(0, 0);
    Select("lstDossier", 0);
    Select("lstFichier", 0);
    // Running: refused before any question.
    gAcquisitionState = kAcqRunning;
    Press("grdFichier", kSaveOver);
    EXPECT_NE(TopClass(), "Wnd_Attention");
    EXPECT_EQ(gUiActionCount.load(), 0);
    gAcquisitionState = kAcqIdle;
    Dispatch();
    CloseAllPopups();
    Settle();
    // A disk too full for the new image: the old file stays, no temporary.
    Open(0, 0);
    Select("lstDossier", 0);
    Select("lstFichier", 0);
    Press("grdFichier", kSaveOver);
    Answer(true);
    RunSteps();
    // The capacity is cut after the question and its steps, so it is the queued save that meets
    // the full disk.
    ASSERT_EQ(FsSetMediumCapacity(kFsSdCard, 1000), kFsOk);
    RunUiActions();
    EXPECT_EQ(root.Read("SD card/old.cnf"), "the old configuration");
    EXPECT_FALSE(root.Exists("SD card/old~new.cnf"));
    // Started while running (the run began after the question): the same.
    FsClearMediumFaults();
    FsSetMediumCapacity(kFsSdCard, -1);
    std::snprintf(gCurrentFilePath, sizeof gCurrentFilePath, "\\SD card\\old.cnf");
    gAcquisitionState = kAcqRunning;
    // Called directly, past the window's own check, to show that the replacement tests the run
    // state itself and returns 0.
    EXPECT_EQ(ReplaceConfigurationFile(gCurrentFilePath), 0);
    EXPECT_EQ(root.Read("SD card/old.cnf"), "the old configuration");
}

TEST_F(FileWindow, DeleteRemovesTheSelectedFileAndSelectsTheOneAbove) {
    root.Write("SD card/Essais/a.txt", "a");
    root.Write("SD card/Essais/b.txt", "b");
    root.Write("SD card/Essais/c.txt", "c");
    Open(0, 0);
    Select("lstDossier", 2 - 1);
    ASSERT_EQ(Count("lstFichier"), 3);
    // The three files are written almost together, so the test does not assume their order and
    // reads the name of the middle one from the list.
    const std::u16string second = ItemText("lstFichier", 1);
    Select("lstFichier", 1);
    Press("grdFichier", kDelete);
    Answer(true);
    RunSteps();
    EXPECT_NE(TopClass(), "Wnd_Info");
    EXPECT_EQ(Count("lstFichier"), 2);
    for (int i = 0; i < 2; ++i) EXPECT_NE(ItemText("lstFichier", i), second);
    EXPECT_FALSE(root.Exists("SD card/Essais/" + std::string(second.begin(), second.end())));
    int selected = -1;
    Named<IXRListBox>("lstFichier")->GetSelectedIndex(&selected);
    EXPECT_EQ(selected, 0);
    // The root item of the tree is never deleted.
    Select("lstDossier", 0);
    Press("grdFichier", kDelete);
    Answer(true);
    RunSteps();
    // One of the three files is already gone, so at least a or b was left before this step.
    // Finding either shows that the folder was spared.
    EXPECT_TRUE(root.Exists("SD card/Essais/a.txt") || root.Exists("SD card/Essais/b.txt"));
}

TEST_F(FileWindow, DeletingClosesTheReviewFileOnlyWhenItGoesToo) {
    root.Write("SD card/Essais/run.rec", "a recording");
    root.Write("SD card/other.txt", "o");
    ASSERT_EQ(OpenDataFile("\\SD card\\Essais\\run.rec", 1, &gReviewFile), 0);
    // The handle and the loaded name are both set by hand, because no review page has loaded the
    // file.
    std::snprintf(gLoadedFileName, sizeof gLoadedFileName, "\\SD card\\Essais\\run.rec");
    Open(0, 0);
    Select("lstDossier", 0);
    ASSERT_EQ(ItemText("lstFichier", 0), u"other.txt");
    Select("lstFichier", 0);
    Press("grdFichier", kDelete);
    Answer(true);
    RunSteps();
    EXPECT_FALSE(root.Exists("SD card/other.txt"));
    EXPECT_NE(gReviewFile, nullptr) << "another file went: the review file stays open";
    Select("lstDossier", 1);  // Essais, with the review file in it
    ASSERT_EQ(ItemText("lstDossier", 1), u"\t\u25BAEssais");
    // The folder was selected last, so the same key now asks about the folder, and the recording
    // inside goes with it.
    Press("grdFichier", kDelete);
    EXPECT_EQ(std::u16string(gAttentionText), u"Supprimer le dossier");
    Answer(true);
    RunSteps();
    EXPECT_EQ(gReviewFile, nullptr);
    EXPECT_FALSE(root.Exists("SD card/Essais"));
    // Leaves no open file for later tests should the check above have failed.
    CloseDataFile(&gReviewFile);
    gLoadedFileName[0] = '\0';
}

TEST_F(FileWindow, TickedFilesGoToTheOtherMediumAndExistingOnesAreKept) {
    root.Write("SD card/one.txt", std::string(200000, '1'));
    root.Write("SD card/two.txt", "two");
    root.Write("USB HD/two.txt", "already there");
    Open(0, 0);
    Select("lstDossier", 0);
    // With multiple selection on, a file item has a check box as child 1 of its grid, which the
    // loop below ticks.
    Press("grdFichier", kMultiOn);
    ASSERT_EQ(Count("lstFichier"), 2);
    for (int i = 0; i < 2; ++i) {
        XRPtr<IXRUIElementCollection> items;
        XRPtr<IXRUIElement> item;
        Named<IXRListBox>("lstFichier")->GetItems(&items);
        items->GetItem(i, &item);
        auto* check = dynamic_cast<IXRCheckBox*>(Child(XRPtr<IXRGrid>(FileItemGrid(item.Get())), 1));
        ASSERT_NE(check, nullptr);
        check->OnClick();
    }
    // Two ticked: delete alone of the file buttons.
    EXPECT_EQ(ShownButtons(), "00001");
    Press("grdFichier", 4);
    Answer(true);
    RunSteps();
    EXPECT_EQ(root.Read("USB HD/one.txt"), std::string(200000, '1'));
    EXPECT_EQ(root.Read("USB HD/two.txt"), "already there");
    EXPECT_NE(TopClass(), "Wnd_Abort");
}

TEST_F(FileWindow, TheCopyQuestionNamesTheOtherMedium) {
    std::filesystem::create_directories(root.path() + "/USB HD");
    Open(0, 0);
    // Child 4 copies towards the USB key and child 5 towards the SD card.
    Press("grdFichier", 4);
    EXPECT_EQ(std::u16string(gAttentionText), u"Copier le fichier sur la cl\u00e9 USB");
    // The question must go before the next press, which needs the file window on top.
    Answer(false);
    Press("grdFichier", 3);  // the USB key shown
    EXPECT_EQ(gFileManagerMedium, 1);
    Press("grdFichier", 5);
    EXPECT_EQ(std::u16string(gAttentionText), u"Copier le fichier sur la carte SD");
    Answer(false);
}

TEST_F(FileWindow, OneFileCopiesWholeOrLeavesNothing) {
    root.Write("SD card/empty.txt", "");
    root.Write("SD card/big.bin", std::string(100000, 'x'));
    std::filesystem::create_directories(root.path() + "/USB HD");
    // Starts at 7, so the 100 below proves that a copy of zero bytes still reports its end.
    SharedWord<uint8_t> progress = 7;
    EXPECT_EQ(CopyFileNoReplace("\\SD card\\empty.txt", "\\USB HD\\empty.txt", &progress), kFsOk);
    EXPECT_EQ(progress.load(), 100);
    EXPECT_TRUE(root.Exists("USB HD/empty.txt"));
    EXPECT_EQ(CopyFileNoReplace("\\SD card\\empty.txt", "\\USB HD\\empty.txt", &progress), kFsFileExists);
    // Half the size of big.bin, so the copy cannot finish, and whatever part was written must be
    // removed.
    ASSERT_EQ(FsSetMediumCapacity(kFsUsbDisk, 50000), kFsOk);
    EXPECT_NE(CopyFileNoReplace("\\SD card\\big.bin", "\\USB HD\\big.bin", &progress), kFsOk);
    EXPECT_FALSE(root.Exists("USB HD/big.bin"));
    FsSetMediumCapacity(kFsUsbDisk, -1);
    EXPECT_EQ(GetFolderSize("\\SD card"), 100000u);
}

}  // namespace
