/*
 * Shows and edits the recording set-up: start and stop conditions, memory blocks, paper speed,
 * file storage and what follows an acquisition. Clicks store into gSetup, then run a chosen set of
 * Show methods through Refresh, which holds the data lock; these methods also repair settings that
 * do not fit the mode and ask for a commit through commitWanted. Windows opened from the page
 * answer through static callbacks, which reach the page by gShownTrigger and do nothing once it is
 * gone. The free functions at the end let other code rebind the page, store a size limit or test
 * the start condition.
 */
#include "ui/recording/page_trigger.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "acquisition/acquisition_states.h"
#include "acquisition/channel_programming.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/run_control.h"
#include "acquisition/run_programming.h"
#include "core/channel_set.h"
#include "core/console_report.h"
#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "core/text_conversion.h"
#include "core/text_lookup.h"
#include "core/value_format.h"
#include "display/ft_page_state.h"
#include "menus/memory_blocks.h"
#include "platform/os/os_sync.h"
#include "storage/recording_writer.h"
#include "texts/text_tables.h"
#include "ui/channels/channel_entry.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/recording/recording_texts.h"
#include "ui/shell/custom_user_control.h"
#include "ui/shell/dialog_answers.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_services.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/page_switch.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/setup_queue.h"
#include "ui/shell/status_bar.h"
#include "ui/shell/ui_action_queue.h"
#include "ui/shell/value_units.h"

namespace {

// Bounds of the period index for the step arrows. A larger index is a slower period, so stepping
// down means sampling faster.
constexpr int32_t kFirstBlockPeriod = 19;
constexpr int32_t kLastPeriod = 38;
// The block count is stored as a power of two, so 7 is the most the arrows reach: 128 blocks.
constexpr uint8_t kLastBlockExponent = 7;
// Chart speeds 0 to 18 have texts in the tables; ShowPaperGroup leaves the lines blank for a
// larger index.
constexpr int32_t kChartSpeedCount = 19;
constexpr int32_t kAttentionWindow = 7;
constexpr int32_t kFileWindow = 11;
constexpr int32_t kTemplateChannelsWindow = 29;
constexpr int32_t kStartWindow = 43;
constexpr int32_t kPaperSpeedWindow = 46;
constexpr int32_t kTextSpeedWindow = 47;
constexpr int32_t kPaperWindow = 48;
constexpr int32_t kStopWindow = 49;
constexpr int32_t kTemplateEditPage = 17;
constexpr int kTemplateChannelCount = 4;
constexpr int kSummaryEntries = 3;
// A summary grid holds three entries of four children each, starting at 2, 6 and 10. Child 14
// comes after them and takes the "..." when there are more.
constexpr int kContinuationChild = 14;
constexpr int kSummaryWarningChild = 16;
constexpr uint8_t kFileUseRecordings = 1;

// Flags of the file window's lists (its own window reads them when built).
uint8_t gFolderListEnabled = 0;
// OpenFileWindow sets one flag of this pair and clears the other before the window opens.
uint8_t gFileListEnabled = 0;

class Page_Trigger;
// The page now loaded, or null. The static dialog callbacks go through it because a page can be
// destroyed while its dialog is open.
Page_Trigger* gShownTrigger = nullptr;

const char* ThresholdSign(bool below) { return below ? "<" : ">"; }

// Formats a reading with its unit. The unit is cut to 7 characters and the whole text to 50 before
// the blanks are trimmed, which bounds the width of a summary entry.
std::string ValueText(int channel, float value) {
    char unit[100];
    FormatChannelUnit(channel, unit, sizeof unit);
    unit[7] = 0;
    char text[kAccessorTextLength];
    FormatReadingText(channel, value, unit, text, sizeof text);
    text[50] = 0;
    return TrimBlanks(text);
}

// A sender that is not a toggle button counts as not ticked.
bool IsTicked(IXRDependencyObject* sender) {
    auto* toggle = dynamic_cast<IXRToggleButton*>(sender);
    bool ticked = false;
    if (toggle) toggle->GetIsChecked(&ticked);
    return ticked;
}

// The cast only lets the field pass through the locked 32-bit setter; the index itself is stored
// unchanged.
void StoreSamplingIndex(int32_t index) {
    SetLockedInt(reinterpret_cast<int32_t*>(&gSetup.SamplingSpeedIndex), index);
}

// Every group on the page is drawn from gSetup by its own Show method, so a handler stores first
// and then calls the ones its change can affect. Those methods are meant to run inside Refresh,
// under the data lock.
class Page_Trigger : public CustomUserControl {
public:
    using CustomUserControl::CustomUserControl;
    ~Page_Trigger() override {
        // A newer page may already have registered itself; only this page's own entry is cleared.
        if (gShownTrigger == this) gShownTrigger = nullptr;
    }

    HRESULT OnLoaded(IXRDependencyObject*) override {
        // The binding result is kept for the caller, but loading goes on: Hook passes over
        // elements that were not found.
        const HRESULT bound = BindElements();
        HookAll();
        ShowCaptions();
        const bool ten = gTenChannelVariant.load() != 0;
        // The two bar graphs exclude each other: the ten-channel variant shows one and the other
        // models the other.
        if (usrBargraph10ChannelsConfig) SetElementVisible(usrBargraph10ChannelsConfig.Get(), ten ? 1 : 0);
        if (usrBargraphTrigger) SetElementVisible(usrBargraphTrigger.Get(), ten ? 0 : 1);
        // Registered before the first refresh, so that anything reaching the page through the
        // global already finds it.
        gShownTrigger = this;
        Refresh([this] { ShowAll(); });
        return bound;
    }

    // Runs one refresh under the data lock, then queues the commit it asked
    // for once the lock is given back.
    template <class Work>
    void Refresh(Work work) {
        {
            OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
            // When the lock stays busy, the work is not run and the screen keeps its old content.
            // A commit asked for earlier stays pending for the next refresh.
            if (!hold.held()) {
                ConsoleSay("recording set-up refresh skipped: the data lock is busy");
                return;
            }
            work();
        }
        // Reached after the inner block has given the lock back. The flag is cleared before
        // queueing, so one refresh with several repairs leads to a single request.
        if (commitWanted) {
            commitWanted = false;
            QueueSetupCommitOnce();
        }
    }

    // ------------------------------------------------------------ set-up

    HRESULT BindElements() {
        // Binds in three batches. A failure in one does not stop the next, so as many elements as
        // possible are usable, and the result still reports the failure.
        HRESULT hr = CustomUserControl::BindElements(
            "grdPgTrigger", &grdPgTrigger, "grdBlocs", &grdBlocs, "rbtngrdBlocs_1", &rbtngrdBlocs_1, "rbtngrdBlocs_2",
            &rbtngrdBlocs_2, "btngrdBlocs_3", &btngrdBlocs_3, "btngrdBlocs_4", &btngrdBlocs_4, "rbtngrdBlocs_5",
            &rbtngrdBlocs_5, "rbtngrdBlocs_6", &rbtngrdBlocs_6, "grdPapier", &grdPapier, "rbtgrdPapier_0",
            &rbtgrdPapier_0, "rbtgrdPapier_1", &rbtgrdPapier_1, "btngrdPapier_2", &btngrdPapier_2, "rbtngrdPapier_3",
            &rbtngrdPapier_3, "rbtngrdPapier_4", &rbtngrdPapier_4, "btngrdPapier_5", &btngrdPapier_5);
        if (FAILED(CustomUserControl::BindElements(
                "grdFichierSuppl", &grdFichierSuppl, "chkgrdFichierSuppl_0", &chkgrdFichierSuppl_0,
                "chkgrdFichierSuppl_1", &chkgrdFichierSuppl_1, "btngrdFichierSuppl_2", &btngrdFichierSuppl_2,
                "btngrdFichierSuppl_4", &btngrdFichierSuppl_4, "btngrdFichierSuppl_5", &btngrdFichierSuppl_5,
                "grdFichier", &grdFichier, "btngrdFichier_1", &btngrdFichier_1, "btngrdFichier_2", &btngrdFichier_2,
                "chkgrdFichier_2", &chkgrdFichier_2, "btngrdFichier_4", &btngrdFichier_4, "btngrdFichier_5",
                &btngrdFichier_5, "rbtngrdFichier_6", &rbtngrdFichier_6, "rbtngrdFichier_7", &rbtngrdFichier_7)))
            hr = E_FAIL;
        if (FAILED(CustomUserControl::BindElements(
                "grdStart", &grdStart, "btngrdStart_15", &btngrdStart_15, "grdArret", &grdArret, "btngrdArret_15",
                &btngrdArret_15, "grdGabarit", &grdGabarit, "btngrdGabarit_1", &btngrdGabarit_1, "btngrdGabarit_2",
                &btngrdGabarit_2, "grdSuiteAcq", &grdSuiteAcq, "rbtgrdSuiteAcq_0", &rbtgrdSuiteAcq_0,
                "rbtgrdSuiteAcq_1", &rbtgrdSuiteAcq_1, "chkgrdSuiteAcq_2", &chkgrdSuiteAcq_2, "btngrdSuiteAcq_3",
                &btngrdSuiteAcq_3, "grdEtiquetteSuiteAcq", &grdEtiquetteSuiteAcq, "grdAcquisition", &grdAcquisition,
                "usrBargraphTrigger", &usrBargraphTrigger, "usrBargraph10ChannelsConfig",
                &usrBargraph10ChannelsConfig, "usrStatusTrigger", &usrStatusTrigger)))
            hr = E_FAIL;
        return hr;
    }

private:
    template <class T>
    void Hook(const XRPtr<T>& element, HRESULT (Page_Trigger::*handler)(IXRDependencyObject*, XRRoutedEventArgs*)) {
        // An element that was not bound is skipped, so its button simply has no action.
        if (element) element->AddClickEventHandler(CreateDelegate(this, handler));
    }

    // Several buttons share a handler, which tells them apart by their position in the parent grid
    // and not by the digits in their names.
    void HookAll() {
        Hook(rbtngrdBlocs_1, &Page_Trigger::OnBlockCountClick);
        Hook(rbtngrdBlocs_2, &Page_Trigger::OnBlockCountClick);
        Hook(btngrdBlocs_3, &Page_Trigger::OnBlocksButtonClick);
        Hook(btngrdBlocs_4, &Page_Trigger::OnBlocksButtonClick);
        Hook(rbtngrdBlocs_5, &Page_Trigger::OnBlocksButtonClick);
        Hook(rbtngrdBlocs_6, &Page_Trigger::OnBlocksButtonClick);
        Hook(rbtgrdPapier_0, &Page_Trigger::OnPaperModeClick);
        Hook(rbtgrdPapier_1, &Page_Trigger::OnPaperModeClick);
        Hook(btngrdPapier_2, &Page_Trigger::OnPaperButtonClick);
        Hook(btngrdPapier_5, &Page_Trigger::OnPaperButtonClick);
        Hook(rbtngrdPapier_3, &Page_Trigger::OnPaperArrowClick);
        Hook(rbtngrdPapier_4, &Page_Trigger::OnPaperArrowClick);
        Hook(chkgrdFichierSuppl_0, &Page_Trigger::OnRealTimeCheckClick);
        Hook(chkgrdFichierSuppl_1, &Page_Trigger::OnRealTimeCheckClick);
        Hook(btngrdFichierSuppl_2, &Page_Trigger::OnRealTimeButtonClick);
        Hook(btngrdFichierSuppl_4, &Page_Trigger::OnRealTimeButtonClick);
        Hook(btngrdFichierSuppl_5, &Page_Trigger::OnRealTimeButtonClick);
        Hook(btngrdFichier_1, &Page_Trigger::OnFileButtonClick);
        Hook(btngrdFichier_2, &Page_Trigger::OnFileButtonClick);
        Hook(btngrdFichier_4, &Page_Trigger::OnFileButtonClick);
        Hook(btngrdFichier_5, &Page_Trigger::OnFileButtonClick);
        Hook(rbtngrdFichier_6, &Page_Trigger::OnFileButtonClick);
        Hook(rbtngrdFichier_7, &Page_Trigger::OnFileButtonClick);
        Hook(chkgrdFichier_2, &Page_Trigger::OnFileMaxSizeClick);
        Hook(rbtgrdSuiteAcq_0, &Page_Trigger::OnAfterAcqModeClick);
        Hook(rbtgrdSuiteAcq_1, &Page_Trigger::OnAfterAcqModeClick);
        Hook(chkgrdSuiteAcq_2, &Page_Trigger::OnAfterAcqSaveClick);
        Hook(btngrdSuiteAcq_3, &Page_Trigger::OnAfterAcqFileClick);
        Hook(btngrdGabarit_1, &Page_Trigger::OnTemplateButtonClick);
        Hook(btngrdGabarit_2, &Page_Trigger::OnTemplateButtonClick);
        Hook(btngrdStart_15, &Page_Trigger::OnStartClick);
        Hook(btngrdArret_15, &Page_Trigger::OnStopClick);
    }

    // Fixed texts, written once when the page loads. The child numbers are positions in each grid,
    // so they must follow the layout.
    void ShowCaptions() {
        SetChildText(grdEtiquetteSuiteAcq, 1, Tr(kTxtRcSuiteAcq), nullptr);
        SetChildText(grdPapier, 0, Tr(kTxtRcTraceGraphique), nullptr);
        SetChildText(grdPapier, 1, Tr(kTxtRcTraceTexte), nullptr);
        SetChildText(grdPapier, 5, Tr(kTxtRcConfigTrace), nullptr);
        SetChildText(grdBlocs, 3, Tr(kTxtRcEffacerBlocs), nullptr);
        SetChildText(grdStart, 15, Tr(kTxtRcDepart), nullptr);
        SetChildText(grdArret, 15, Tr(kTxtRcArret), nullptr);
        SetChildText(grdGabarit, 1, Tr(kTxtRcChoixVoie), nullptr);
        SetChildText(grdGabarit, 2, Tr(kTxtRcModifGabarit), nullptr);
        SetChildText(grdFichierSuppl, 0, Tr(kTxtRcSauvegardeTempsReel), nullptr);
        SetChildText(grdFichierSuppl, 1, Tr(kTxtRcTailleMaximum), nullptr);
        SetChildText(grdSuiteAcq, 2, Tr(kTxtRcSauvegardeFichier), nullptr);
        SetChildText(grdFichier, 3, Tr(kTxtRcTailleMaximum), nullptr);
        SetChildText(grdSuiteAcq, 0, TrVariant(kTxtRcApresAcquisition, 0), nullptr);
        SetChildText(grdSuiteAcq, 1, TrVariant(kTxtRcApresAcquisition, 1), nullptr);
    }

    // Chooses the visible groups from the acquisition mode: 0 records directly to paper, 1 to
    // memory, where RecordToFile picks blocks or a file. It also replaces trigger kinds that the
    // mode cannot use, so it must run before the summaries are drawn.
    void ShowModeGroups() {
        const uint8_t memory = gSetup.AcquisitionModeOn;
        if (memory == 0) {
            SetElementVisible(grdPapier.Get(), 1);
            SetElementVisible(grdFichierSuppl.Get(), 1);
            SetElementVisible(grdBlocs.Get(), 0);
            SetElementVisible(grdGabarit.Get(), 0);
            SetElementVisible(grdFichier.Get(), 0);
            ShowPaperGroup();
            ShowPeriodTexts();
            ShowStoragePeriodTexts();
            // Kind 3, the automatic start, is not kept in direct mode: the start goes back to
            // manual and the repair is committed.
            if (gSetup.StartTriggerKind == 3) {
                SetLockedByte(&gSetup.StartTriggerKind, 0);
                commitWanted = true;
            }
        } else if (memory == 1) {
            SetElementVisible(grdPapier.Get(), 0);
            SetElementVisible(grdBlocs.Get(), 1);
            if (gSetup.RecordToFile == 0) {
                SetElementVisible(grdBlocs.Get(), 1);
                SetElementVisible(grdFichierSuppl.Get(), 1);
                SetElementVisible(grdFichier.Get(), 0);
                ShowBlockCount();
                const bool templateMode = gSetup.TemplateMode == 1;
                SetElementVisible(grdGabarit.Get(), templateMode ? 1 : 0);
                SetElementVisible(grdArret.Get(), templateMode ? 0 : 1);
                if (templateMode) ShowTemplateChannels();
            } else if (gSetup.RecordToFile == 1) {
                SetElementVisible(grdBlocs.Get(), 0);
                SetElementVisible(grdFichierSuppl.Get(), 0);
                SetElementVisible(grdFichier.Get(), 1);
                SetElementVisible(grdGabarit.Get(), 0);
            }
            ShowPeriodTexts();
            ShowStoragePeriodTexts();
            // In memory mode a manual stop (0) and a delay or date stop (2) both become the
            // automatic stop (3). A stop on a condition (1) is kept.
            if (gSetup.StopTriggerKind == 0 || gSetup.StopTriggerKind == 2) {
                SetLockedByte(&gSetup.StopTriggerKind, 3);
                commitWanted = true;
            }
        }
    }

public:
    // The order matters: ShowModeGroups first repairs the trigger kinds that the summaries read,
    // and the minimum period is worked out before ShowAcquisitionSummary compares the chosen one
    // with it.
    void ShowAll() {
        ShowModeGroups();
        UpdateMinimumPeriod();
        ShowStorageGroups();
        ShowAfterAcquisition();
        ShowStartSummary();
        ShowStopSummary();
        ShowAcquisitionSummary();
    }

    // ---------------------------------------------------- refresh methods

    void UpdateMinimumPeriod() { gMinSamplingPeriodIndex = GetMinSamplingPeriodIndex(); }

    // The setting is an exponent: 3 shows as 8 blocks. From 32 up the shift would be undefined, so
    // 0 is shown instead.
    void ShowBlockCount() {
        char text[100];
        const uint8_t e = gSetup.MemoryBlocks;
        std::snprintf(text, sizeof text, "%s %d", Tr(kTxtRcNombreBlocs), e >= 32 ? 0 : 1 << e);
        SetChildText(grdBlocs, 0, text, nullptr);
    }

    void ShowPaperGroup() {
        // Only 0 (chart) and 1 (text) have a button. Anything else becomes 0 before it is used to
        // check one.
        if (gSetup.NumericMode > 1) {
            SetLockedByte(&gSetup.NumericMode, 0);
            commitWanted = true;
        }
        SetChildChecked(grdPapier, gSetup.NumericMode, 1);
        char text[100];
        if (gSetup.NumericMode == 0) {
            // Chart mode shows two lines from the tables, the paper speed and the time per
            // centimetre. An index of 19 or more has no entry in them and leaves both empty.
            const int speed = static_cast<uint8_t>(gSetup.SamplingPeriodIndex);
            std::snprintf(text, sizeof text, "%s\n%s", speed < kChartSpeedCount ? TrVariant(kTxtRcVitessesPapier, speed) : "",
                          speed < kChartSpeedCount ? TrVariant(kTxtRcTempsParCm, speed) : "");
        } else {
            // Text mode has a period of its own, kept in SpeedIndex apart from the chart's speed.
            std::snprintf(text, sizeof text, "%s", PeriodText(static_cast<uint8_t>(gSetup.SpeedIndex)));
        }
        SetChildText(grdPapier, 2, text, nullptr);
        UpdateStatusForPage();
    }

    // Lists the displayed channels among the first four, with the singular or plural caption by
    // their count. With channels 0 and 2 displayed it reads "2", the plural caption and both
    // labels.
    void ShowTemplateChannels() {
        std::string list;
        int count = 0;
        for (int c = 0; c < kTemplateChannelCount; ++c) {
            if (!ChannelSetHasBit(gSetup.DisplayedChannels, c)) continue;
            ++count;
            list += ChannelLabelText(c) + " ";
        }
        if (count == 0) {
            SetChildText(grdGabarit, 0, Tr(kTxtRcPasVoieGabarit), nullptr);
        } else {
            char text[200];
            std::snprintf(text, sizeof text, "%d %s : %s", count, Tr(count == 1 ? kTxtRcVoieGabarit : kTxtRcVoiesGabarit),
                          list.c_str());
            SetChildText(grdGabarit, 0, text, nullptr);
        }
        ShowTemplateWarning();
    }

    // A template channel that is displayed but not recorded brings up the warning, children 3 and
    // 4. One such channel is enough.
    void ShowTemplateWarning() {
        bool missing = false;
        for (int c = 0; c < kTemplateChannelCount; ++c)
            if (ChannelSetHasBit(gSetup.DisplayedChannels, c) && !ChannelSetHas(gSetup.RecordedChannels, c)) missing = true;
        SetChildVisible(grdGabarit, 3, missing ? 1 : 0);
        SetChildVisible(grdGabarit, 4, missing ? 1 : 0);
        if (missing) SetChildText(grdGabarit, 4, Tr(kTxtRcVoiesNonEnregistrees), nullptr);
    }

    // The block period and the two storage periods are one setting shown in three places, so they
    // are redrawn together.
    void ShowPeriodTexts() {
        SetChildText(grdBlocs, 4, PeriodText(static_cast<int32_t>(gSetup.SamplingSpeedIndex)), nullptr);
        ShowStoragePeriodTexts();
    }

    void ShowStoragePeriodTexts() {
        const char* text = PeriodText(static_cast<int32_t>(gSetup.SamplingSpeedIndex));
        SetChildText(grdFichier, 6, text, nullptr);
        SetChildText(grdFichierSuppl, 5, text, nullptr);
    }

    void ShowFileNames() {
        char prefix[14];
        // The fields are copied at their full length and closed by hand, as a name that fills its
        // field leaves no room for a terminating zero.
        std::memcpy(prefix, gSetup.RecordFilePrefix, 13);
        prefix[13] = 0;
        char folder[257];
        std::memcpy(folder, gSetup.RecordFolder, 256);
        folder[256] = 0;
        // Folder and prefix are joined as they stand, with no separator added: the stored folder
        // has to end with its own.
        SetChildText(grdFichier, 0, (std::string(folder) + prefix).c_str(), nullptr);
        SetChildText(grdFichier, 1, folder, nullptr);
        SetChildText(grdFichierSuppl, 2, folder, nullptr);
        SetChildText(grdSuiteAcq, 3, folder, nullptr);
        SetChildText(grdFichier, 2, prefix, nullptr);
    }

    // 1000 with the unit set to millions means 1e9 samples, the same ceiling as in
    // StoreMaximumSamples.
    void StoreLargestFile() {
        SetLockedFloatFromInt(&gSetup.FileSizeLimit, 1000);
        SetLockedByte(&gSetup.FileSizeUnit, 1);
    }

    // Redraws the storage group of the present mode: the real-time group when RecordToFile is 0,
    // the file group when it is 1. It may also write the size limit, so it is more than a display
    // method.
    void ShowStorageGroups() {
        ClampSpeedIndex(static_cast<int32_t>(gSetup.SamplingSpeedIndex));
        SetChildText(grdFichierSuppl, 0, Tr(kTxtRcSauvegardeTempsReel), nullptr);
        ShowFileNames();
        if (gSetup.RecordToFile == 0) {
            SetChildVisible(grdFichierSuppl, 0, 1);
            if (gSetup.SaveInDirectMode == 1) {
                SetChildChecked(grdFichierSuppl, 0, 1);
                // A result of 2 or more means the disk cannot keep up: the caption says so and the
                // options below the check box disappear, while the tick itself stays.
                if (CheckDiskTransferRate() >= 2) {
                    SetChildText(grdFichierSuppl, 0, Tr(kTxtRcSauvegardeImpossible), nullptr);
                    for (int i = 1; i <= 5; ++i) SetChildVisible(grdFichierSuppl, i, 0);
                } else {
                    for (int i = 1; i <= 5; ++i) SetChildVisible(grdFichierSuppl, i, 1);
                    // With the maximum ticked, the limit is written again on each refresh, so the
                    // size line below shows the maximum and not an older entry.
                    if (gSetup.FileSizeMode == 1) {
                        SetChildChecked(grdFichierSuppl, 1, 1);
                        StoreLargestFile();
                        commitWanted = true;
                    } else {
                        SetChildChecked(grdFichierSuppl, 1, 0);
                    }
                    SetChildText(grdFichierSuppl, 4, FileSizeLine().c_str(), nullptr);
                    SetChildText(grdFichierSuppl, 3, FormatSamplingRateText().c_str(), nullptr);
                    // The loop above has just shown this child, so the test must come after it.
                    // The period button is kept in direct mode only, because the block group has
                    // its own in memory mode.
                    SetChildVisible(grdFichierSuppl, 5, gSetup.AcquisitionModeOn == 0 ? 1 : 0);
                }
            } else {
                SetChildChecked(grdFichierSuppl, 0, 0);
                for (int i = 1; i <= 5; ++i) SetChildVisible(grdFichierSuppl, i, 0);
            }
        } else if (gSetup.RecordToFile == 1) {
            SetChildText(grdFichier, 4, FormatSamplingRateText().c_str(), nullptr);
            // The same maximum rule as in the real-time group, but the check box is child 3 in
            // this grid.
            if (gSetup.FileSizeMode == 1) {
                SetChildChecked(grdFichier, 3, 1);
                StoreLargestFile();
            } else {
                SetChildChecked(grdFichier, 3, 0);
            }
            commitWanted = true;
            SetChildText(grdFichier, 5, FileSizeLine().c_str(), nullptr);
        }
    }

    void ShowAfterAcquisition() {
        // Kinds 0 and 1 have buttons; any other is reset before it is used as a child number.
        if (gSetup.ChartStopKind > 1) SetLockedByte(&gSetup.ChartStopKind, 0);
        SetChildChecked(grdSuiteAcq, gSetup.ChartStopKind, 1);
        ClampSpeedIndex(static_cast<int32_t>(gSetup.SamplingSpeedIndex));
        const bool direct = gSetup.AcquisitionModeOn == 0;
        // In direct mode the group appears only if neither trigger is manual: a start on a
        // threshold with a manual stop hides it. In memory mode it is shown whatever the triggers
        // are.
        const bool shown = !direct || (gSetup.StartTriggerKind != 0 && gSetup.StopTriggerKind != 0);
        SetElementVisible(grdSuiteAcq.Get(), shown ? 1 : 0);
        // Both children start hidden, and the cases below bring back what applies. Without this, a
        // button from an earlier mode would stay on screen.
        SetChildVisible(grdSuiteAcq, 2, 0);
        SetChildVisible(grdSuiteAcq, 3, 0);
        const bool file = gSetup.AcquisitionModeOn == 1 && gSetup.RecordToFile == 1;
        if (!direct && !file) {
            const int r = CheckDiskTransferRate();
            // Saving afterwards is offered unless the samples are already being saved in real time
            // at a rate the disk can follow (result 0). The file button appears only once the box
            // is ticked.
            if (!(gSetup.SaveInDirectMode == 1 && r == 0)) {
                SetChildVisible(grdSuiteAcq, 2, 1);
                SetChildChecked(grdSuiteAcq, 2, gSetup.SaveFile == 1 ? 1 : 0);
                if (gSetup.SaveFile == 1) SetChildVisible(grdSuiteAcq, 3, 1);
            }
        }
        commitWanted = true;
    }

    // One condition's channel entries: a one-threshold condition, a
    // combination, or nothing; false when a listed threshold lies outside
    // its channel's displayed range.
    bool ShowConditionEntries(const XRPtr<IXRGrid>& grid, const ConditionRecord& condition, bool start) {
        bool inView = true;
        char text[200];
        if (condition.IsLogic == 1) {
            std::string inputs;
            // One character for each of the twelve inputs, input 0 first: X if ignored, otherwise
            // the level wanted. An ignore mask of 0x001 with levels 0x002 gives "X10000000000".
            for (int i = 0; i < 12; ++i)
                inputs += (condition.LogicIgnoreMask >> i) & 1 ? 'X' : (condition.LogicLevels >> i) & 1 ? '1' : '0';
            std::snprintf(text, sizeof text, "%s, %s, %s", inputs.c_str(),
                          Tr(condition.AnyLogicInput == 1 ? kTxtRcOuLogique : kTxtRcEtLogique),
                          Tr(condition.LevelMode == 1 ? kTxtRcSurNiveau : kTxtRcSurFront));
            SetChildText(grid, 0, Tr(start ? kTxtRcDepartVoiesLogiques : kTxtRcArretVoiesLogiques), nullptr);
            SetChildText(grid, 1, text, nullptr);
            return inView;
        }
        if (condition.IsLogic != 0) return inView;
        if (condition.ChannelMode == 0) {
            const int ch = condition.Channel;
            // Masked to 0 or 1 because a channel has two thresholds; the text numbers them from 1.
            const int t = condition.ThresholdIndex & 1;
            if (start)
                SetChildText(grid, 0, Tr(kTxtRcDepart), Tr(kTxtRcSurVoies));
            else
                SetChildText(grid, 0, Tr(kTxtRcArretSurVoie), nullptr);
            const std::string label = ChannelLabelText(ch);
            // On level, the direction is a sign inside the text. On edge, it is one of two arrows,
            // child 3 for rising and child 4 for falling.
            if (condition.LevelMode == 1) {
                std::snprintf(text, sizeof text, "%s, %s%d %s", label.c_str(), Tr(kTxtRcSeuilS), t + 1,
                              ThresholdSign(condition.Below != 0));
            } else {
                std::snprintf(text, sizeof text, "%s, %s%d", label.c_str(), Tr(kTxtRcSeuilS), t + 1);
                SetChildVisible(grid, 3, condition.Below == 0 ? 1 : 0);
                SetChildVisible(grid, 4, condition.Below != 0 ? 1 : 0);
            }
            SetChildText(grid, 2, text, nullptr);
            // The bit after the last channel slot has a label but no threshold, so neither a value
            // nor a range check applies to it.
            if (ch < kChannelSlots) {
                SetChildText(grid, 5, ValueText(ch, SetupThreshold(gSetup, ch, t)).c_str(), nullptr);
                inView = IsValueInView(ch, t);
            }
            return inView;
        }
        if (condition.ChannelMode == 2) {
            SetChildText(grid, 0, Tr(start ? kTxtRcDepartParasites : kTxtRcArretParasites), nullptr);
            return inView;
        }
        if (condition.ChannelMode != 1) return inView;
        SetChildText(grid, 0, Tr(start ? kTxtRcDepartSurVoie : kTxtRcArretSurVoie), nullptr);
        int i = 2;
        bool any = false;
        // Combination 2 is a slope condition. It uses the S1 set alone and shows a value over a
        // period in place of a direction.
        const bool slope = condition.Combination == 2;
        // The loop runs one past the channel slots on purpose: the last bit is the source without
        // thresholds. Each channel gives its S1 entry and then its S2 entry.
        for (int k = 0; k <= kChannelSlots; ++k) {
            for (int l = 0; l < 2; ++l) {
                const ChannelSet& set = l == 0 ? condition.S1Channels : condition.S2Channels;
                if (!ChannelSetHasBit(set, k)) continue;
                if (slope && l == 1) continue;
                // Entries start at children 2, 6 and 10, so a fourth would start at 14. That child
                // gets the "..." and the listing ends.
                if (i > 10) {
                    SetChildText(grid, kContinuationChild, "...", nullptr);
                    // The warning follows the entries listed, as it does
                    // when the list is complete.
                    return inView;
                }
                char connector[32] = "";
                // The joining word goes in front of each entry but the first: "and" for
                // combination 1, "or" for the others.
                if (any)
                    std::snprintf(connector, sizeof connector, " %s ",
                                  Tr(condition.Combination == 1 ? kTxtRcEt : kTxtRcOu));
                const std::string label = ChannelLabelText(k);
                const bool shown = k < kChannelSlots;
                if (slope) {
                    std::snprintf(text, sizeof text, "%s %s %s/", connector, label.c_str(),
                                  shown ? ValueText(k, gSetup.Thresholds[k].S1).c_str() : "");
                    SetChildText(grid, i, text, nullptr);
                    // Child i holds the channel and its value, i + 3 the slope's period; the two
                    // arrows between them stay hidden, as ClearSummary left them.
                    SetChildText(grid, i + 3, PeriodText(static_cast<int32_t>(gSetup.SlopePeriodIndex)), nullptr);
                } else {
                    const ChannelSet& below = l == 0 ? condition.S1BelowChannels : condition.S2BelowChannels;
                    const bool isBelow = ChannelSetHasBit(below, k) != 0;
                    if (condition.LevelMode == 1) {
                        std::snprintf(text, sizeof text, "%s %s %s", connector, label.c_str(), ThresholdSign(isBelow));
                    } else {
                        std::snprintf(text, sizeof text, "%s %s", connector, label.c_str());
                        // The same four places in each entry: text at i, rising arrow at i + 1,
                        // falling arrow at i + 2, value at i + 3.
                        SetChildVisible(grid, i + 1, isBelow ? 0 : 1);
                        SetChildVisible(grid, i + 2, isBelow ? 1 : 0);
                    }
                    SetChildText(grid, i, text, nullptr);
                    if (shown) {
                        SetChildText(grid, i + 3, ValueText(k, SetupThreshold(gSetup, k, l)).c_str(), nullptr);
                        // Once one threshold is out of view the answer stays false, and the later
                        // ones are not tested.
                        if (inView) inView = IsValueInView(k, l);
                    }
                }
                any = true;
                i += 4;
            }
        }
        // A condition with no channel in either set can never fire, so the summary says that there
        // is no trigger.
        if (!any) SetChildText(grid, 1, Tr(kTxtRcPasDeclencheur), nullptr);
        return inView;
    }

    // Empties everything a previous condition may have left, except the title in child 0, which
    // the summaries rewrite. It has to run before an entry is drawn, since the entries show arrows
    // but hide none left by a longer list.
    static void ClearSummary(const XRPtr<IXRGrid>& grid) {
        SetChildText(grid, 1, "", nullptr);
        for (int i = 2; i <= kContinuationChild; ++i) {
            // Children 3, 4, 7, 8, 11 and 12 are arrows and are hidden. The others from 2 to 14
            // are texts and are emptied.
            if (i % 4 == 3 || i % 4 == 0)
                SetChildVisible(grid, i, 0);
            else
                SetChildText(grid, i, "", nullptr);
        }
    }

    // The date line of a wait: the order the setup asks for, or nothing.
    static std::string DateLine(const char* title, const uint8_t* wait, bool stop) {
        // The bytes run from small to large: seconds, minutes, hours, day, month, then the years
        // since 2000. Months are stored from 1, while the name table starts at 0.
        const int month = wait[4];
        // A month outside the table names nothing: the line stays empty.
        if (month < 1 || month > 12) return "";
        const char* name = TrVariant(kTxtRcMois, month - 1);
        const int year = wait[5] + 2000, day = wait[3];
        char text[200];
        // The start line pads the hour with a blank and the stop line with a zero: 7 o'clock reads
        // " 7:05:00" in one and "07:05:00" in the other.
        const char* hours = stop ? "%.2d:%.2d:%.2d" : "%2d:%.2d:%.2d";
        char clock[32];
        std::snprintf(clock, sizeof clock, hours, wait[2], wait[1], wait[0]);
        // 0 is day, month, year; 1 is month, day, year; 2 is year, month, day. Another value gives
        // an empty line.
        switch (gSetup.DateFormat) {
        case 0: std::snprintf(text, sizeof text, "%s %.2d %s %.2d, %s", title, day, name, year, clock); break;
        case 1:
            std::snprintf(text, sizeof text, stop ? "%s %s %.2d %.2d, %s" : "%s %s, %.2d %.2d, %s", title, name, day, year,
                          clock);
            break;
        case 2: std::snprintf(text, sizeof text, "%s %.2d %s %.2d, %s", title, year, name, day, clock); break;
        default: return "";
        }
        return text;
    }

    // Describes the start by its kind: 0 manual, 1 a condition, 2 a delay or a date, 3 automatic.
    // Only a condition can raise the out-of-view warning.
    void ShowStartSummary() {
        ClearSummary(grdStart);
        bool inView = true;
        char text[200];
        switch (gSetup.StartTriggerKind) {
        case 0: SetChildText(grdStart, 0, Tr(kTxtRcDepartManuel), nullptr); break;
        case 1: inView = ShowConditionEntries(grdStart, gSetup.StartCondition, true); break;
        case 2:
            // Kind 2 covers two waits on the same bytes: option 0 reads the first three as a
            // duration, option 1 reads all six as a date and time.
            if (gSetup.StartTriggerOption == 0) {
                SetChildText(grdStart, 0, Tr(kTxtRcDepartDelai), nullptr);
                std::snprintf(text, sizeof text, "%s %.2d:%.2d:%.2d", Tr(kTxtRcAttenteDepart), gSetup.StartDateTime[2],
                              gSetup.StartDateTime[1], gSetup.StartDateTime[0]);
                SetChildText(grdStart, 1, text, nullptr);
            } else if (gSetup.StartTriggerOption == 1) {
                SetChildText(grdStart, 0, Tr(kTxtRcDepartDate), nullptr);
                SetChildText(grdStart, 1, DateLine(Tr(kTxtRcDateHeure), gSetup.StartDateTime, false).c_str(), nullptr);
            }
            break;
        case 3: SetChildText(grdStart, 0, Tr(kTxtRcDepartAutomatique), nullptr); break;
        default: break;
        }
        // Set on each pass, not only when shown, so a warning goes away once the threshold is back
        // in view.
        SetChildVisible(grdStart, kSummaryWarningChild, inView ? 0 : 1);
    }

    void ShowStopSummary() {
        bool inView = true;
        // With an automatic start in memory mode there is no stop to choose: the group and its
        // warning are hidden and nothing else is drawn.
        if (gSetup.AcquisitionModeOn == 1 && gSetup.StartTriggerKind == 3) {
            SetElementVisible(grdArret.Get(), 0);
            SetChildVisible(grdArret, kSummaryWarningChild, 0);
            return;
        }
        SetElementVisible(grdArret.Get(), 1);
        ClearSummary(grdArret);
        char text[100];
        switch (gSetup.StopTriggerKind) {
        case 0: SetChildText(grdArret, 0, Tr(kTxtRcArretManuel), nullptr); break;
        case 1: inView = ShowConditionEntries(grdArret, gSetup.StopCondition, false); break;
        case 2:
            if (gSetup.StopTriggerOption == 0) {
                SetChildText(grdArret, 0, Tr(kTxtRcArretDelai), nullptr);
                std::snprintf(text, sizeof text, "%s %.2d:%.2d:%.2d", Tr(kTxtRcAttente), gSetup.StopDateTime[2],
                              gSetup.StopDateTime[1], gSetup.StopDateTime[0]);
                SetChildText(grdArret, 1, text, nullptr);
            } else if (gSetup.StopTriggerOption == 1) {
                SetChildText(grdArret, 0, Tr(kTxtRcArretDate), nullptr);
                SetChildText(grdArret, 1, DateLine(Tr(kTxtRcDateHeureArret), gSetup.StopDateTime, true).c_str(), nullptr);
            }
            break;
        case 3:
            // Kind 3 has two meanings: a length of paper in direct mode, an automatic stop in
            // memory mode. The length is counted in centimetres, so a count of 25 reads "250 mm".
            if (gSetup.AcquisitionModeOn == 0) {
                std::snprintf(text, sizeof text, "%s %d mm", Tr(kTxtRcArretLongueurPapier), gSetup.StopTriggerCount * 10);
                SetChildText(grdArret, 0, text, nullptr);
            } else {
                SetChildText(grdArret, 0, Tr(kTxtRcArretAutomatique), nullptr);
            }
            break;
        default: break;
        }
        SetChildVisible(grdArret, kSummaryWarningChild, inView ? 0 : 1);
    }

    // Zero and one both take the singular words. The buffer is larger than the list, and snprintf
    // cuts the text if the words do not fit after it.
    void ShowRecordedChannels() {
        char list[1000];
        FormatLogicChannelList(list, sizeof list);
        const bool one = gRecordedAnalogCount <= 1;
        char text[1100];
        std::snprintf(text, sizeof text, "%d %s %s : %s", gRecordedAnalogCount, Tr(one ? kTxtRcVoie : kTxtRcVoies),
                      Tr(one ? kTxtRcActive : kTxtRcActives), list);
        SetChildText(grdAcquisition, 0, text, nullptr);
    }

    void ShowAcquisitionSummary() {
        int n = CountRecordingChannels();
        if (n == 0) {
            // No channel at all: A1 is recorded and the page rebuilt in
            // place, once.
            RunLockedChannelOp(&gSetup.RecordedChannels, 0, 1);
            commitWanted = true;
            n = CountRecordingChannels();
            // The count is taken again to see whether the channel was really added. The rebuilding
            // flag lets the nested ShowAll come back here without starting a further one.
            if (n == 0 || rebuilding) return;
            rebuilding = true;
            // The nested call draws the whole page, this summary included, so the outer call has
            // nothing left to do and returns.
            ShowAll();
            rebuilding = false;
            return;
        }
        ShowRecordedChannels();
        // Children 1 to 7 are hidden before the warnings, which use 8 to 11, are dealt with.
        for (int i = 1; i <= 7; ++i) SetChildVisible(grdAcquisition, i, 0);
        const bool memoryBlocks = gSetup.AcquisitionModeOn == 0 || (gSetup.AcquisitionModeOn == 1 && gSetup.RecordToFile == 0);
        if (memoryBlocks) {
            // The rate warnings matter only when samples go to disk during the run: real-time
            // saving here, recording to a file in the branch below.
            if (gSetup.SaveInDirectMode == 1) {
                ShowAcquisitionWarnings();
            } else {
                SetChildVisible(grdAcquisition, 8, 0);
                SetChildVisible(grdAcquisition, 9, 0);
            }
        } else if (gSetup.AcquisitionModeOn == 1 && gSetup.RecordToFile == 1) {
            ShowAcquisitionWarnings();
        }
    }

    void ShowAcquisitionWarnings() {
        const double period = RecordingPeriodUs();
        const int32_t index = static_cast<int32_t>(gSetup.SamplingSpeedIndex);
        // Each recorded analog channel, plus the logic inputs if enabled, needs 5 microseconds.
        // Three channels with logic need 20, so a period of 10 is refused. An external clock skips
        // the test, as the set period does not drive the sampling then.
        if (gSetup.ExternalClock == 0 && period < (gRecordedAnalogCount + gSetup.LogicEnabled) * 5.0) {
            SetChildVisible(grdAcquisition, 8, 1);
            SetChildText(grdAcquisition, 9, Tr(kTxtRcSauvegardeImpossible), nullptr);
            SetChildVisible(grdAcquisition, 9, 1);
        } else if (index < gMinSamplingPeriodIndex) {
            SetChildVisible(grdAcquisition, 8, 1);
            SetChildText(grdAcquisition, 9, Tr(kTxtRcFrequenceTropElevee), nullptr);
            SetChildVisible(grdAcquisition, 9, 1);
        } else {
            SetChildVisible(grdAcquisition, 8, 0);
            SetChildVisible(grdAcquisition, 9, 0);
        }
        // Apart from the rate: children 10 and 11 warn that the start condition watches a channel
        // that is not being recorded.
        const bool unrecorded = TriggerUsesUnrecordedChannel() == 1;
        SetChildVisible(grdAcquisition, 10, unrecorded ? 1 : 0);
        if (unrecorded) SetChildText(grdAcquisition, 11, Tr(kTxtRcVoiesDeclenchementInactives), nullptr);
        SetChildVisible(grdAcquisition, 11, unrecorded ? 1 : 0);
    }

private:
    // ------------------------------------------------------------ handlers

    static bool NullArguments(IXRDependencyObject* sender, XRRoutedEventArgs* args) { return !sender || !args; }

    // After a window the page opened has closed: the page shown refreshes.
    template <class Work>
    static void OnShown(Work work) {
        // Does nothing if the page has gone. The work runs inside Refresh before it returns, so
        // the page pointer used there is the one tested here.
        if (gShownTrigger) gShownTrigger->Refresh([work] { work(gShownTrigger); });
    }

    HRESULT OnBlockCountClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (NullArguments(sender, args)) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        const uint8_t e = gSetup.MemoryBlocks;
        bool changed = false;
        // One step of the exponent halves or doubles the number of blocks: from 3, the first arrow
        // gives 4 blocks and the second 16. At 0 and at 7 the matching arrow does nothing.
        if (index == 1 && e != 0) changed = SetLockedByte(&gSetup.MemoryBlocks, e - 1);
        if (index == 2 && e < kLastBlockExponent) changed = SetLockedByte(&gSetup.MemoryBlocks, e + 1);
        // The page is redrawn and a commit asked for only if the setter reports a change.
        if (changed)
            Refresh([this] {
                commitWanted = true;
                ShowBlockCount();
                ShowAcquisitionSummary();
            });
        return S_OK;
    }

    // The period steps of both groups: bounded by the fastest period the
    // channel load allows and refused while an acquisition runs.
    static bool StepPeriod(bool up) {
        // The period is fixed for the length of a run, so a step is taken only in the idle state.
        if (gAcquisitionState != kAcqIdle) return false;
        const int32_t index = static_cast<int32_t>(gSetup.SamplingSpeedIndex);
        if (up) {
            if (index > kLastPeriod - 1) return false;
            StoreSamplingIndex(index + 1);
            return true;
        }
        // With a fastest permitted index of 22, a step down from 23 gives 22 and the next is
        // refused. When the channel load allows more, 19 is the floor.
        if (index <= kFirstBlockPeriod || gMinSamplingPeriodIndex >= index) return false;
        StoreSamplingIndex(index - 1);
        return true;
    }

    HRESULT OnBlocksButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (NullArguments(sender, args)) return E_INVALIDARG;
        switch (IndexInParent(sender)) {
        case 3:
            // The question is placed in the shared text buffer before its window is opened. The
            // blocks are erased in the callback, never here.
            AnsiToWide(gAttentionText, kAttentionTextLength, Tr(kTxtRcAttentionBlocs));
            OpenDialogForAnswer(kAttentionWindow, &Page_Trigger::OnEraseConfirmClosed);
            break;
        case 4: OpenDialogForAnswer(kPeriodWindow, &Page_Trigger::OnPeriodClosed); break;
        case 5:
        case 6:
            // Child 5 steps to a faster period and child 6 to a slower one. A refused step skips
            // the redraw.
            if (StepPeriod(IndexInParent(sender) == 6))
                Refresh([this] {
                    ShowPeriodTexts();
                    ShowAfterAcquisition();
                    ShowStorageGroups();
                    ShowAcquisitionSummary();
                    UpdateStatusForPage();
                });
            break;
        default: break;
        }
        QueueSetupCommitOnce();
        return S_OK;
    }

    static void OnEraseConfirmClosed() {
        // Erases only on an answer of 1, so closing the question in another way keeps the blocks.
        if (gAttentionResult == 1) ResetMemoryBlocksIfIdle();
    }

    // A new period changes the texts, the storage estimates, the rate warnings and the status bar,
    // so each is redrawn and not just the button.
    static void OnPeriodClosed() {
        OnShown([](Page_Trigger* page) {
            page->ShowStoragePeriodTexts();
            page->ShowPeriodTexts();
            page->ShowStorageGroups();
            page->ShowAcquisitionSummary();
            UpdateStatusForPage();
        });
    }

    HRESULT OnPaperModeClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (NullArguments(sender, args)) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        // The child number is the stored mode, so positions other than the two radio buttons must
        // not reach the setup.
        if (index == 0 || index == 1) SetLockedByte(&gSetup.NumericMode, index);
        Refresh([this] {
            ShowPaperGroup();
            ShowAcquisitionSummary();
            commitWanted = true;
        });
        return S_OK;
    }

    HRESULT OnPaperButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (NullArguments(sender, args)) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index == 2) {
            // The button opens the window that matches the text it shows: paper speeds in chart
            // mode, periods in text mode.
            if (gSetup.NumericMode == 0)
                OpenDialogForAnswer(kPaperSpeedWindow, &Page_Trigger::OnPaperSpeedClosed);
            else
                OpenDialogForAnswer(kTextSpeedWindow, &Page_Trigger::OnTextSpeedClosed);
        } else if (index == 5) {
            OpenDialogForAnswer(kPaperWindow, nullptr);
        }
        return S_OK;
    }

    // The refresh comes first and gives the lock back before the commit and the apply are queued.
    static void OnPaperSpeedClosed() {
        OnShown([](Page_Trigger* page) { page->ShowPaperGroup(); });
        QueueSetupCommitOnce();
        PostUiAction(ApplySamplingPeriodLocked);
    }
    static void OnTextSpeedClosed() {
        OnShown([](Page_Trigger* page) { page->ShowPaperGroup(); });
    }

    HRESULT OnPaperArrowClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (NullArguments(sender, args)) return E_INVALIDARG;
        // The arrows step no setting: they only apply the chart speed again.
        QueueSetupCommitOnce();
        PostUiAction(ApplySamplingPeriodLocked);
        return S_OK;
    }

    HRESULT OnTemplateButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (NullArguments(sender, args)) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        if (index == 1) {
            // The lambdas capture nothing, so the outer one converts to the plain function that
            // the dialog expects; the page is found when the dialog closes.
            OpenDialogForAnswer(kTemplateChannelsWindow, [] { OnShown([](Page_Trigger* page) { page->ShowTemplateChannels(); }); });
        } else if (index == 2) {
            // The chart page's own flags: no stored acquisition shown, the
            // template editor asked for, no live view.
            gChartStoredView = 0;
            gStoredAcquisitionShown = 0;
            gChartHasTrace = 0;
            gFtMemoryView = 1;
            gFtViewMode = 0;
            // A template is drawn over a recorded acquisition. If none has been made since the
            // instrument started, a message takes the place of the editor.
            if (RunRecordedSinceStart()) {
                ShowPage(kTemplateEditPage);
            } else {
                gInfoHasButton = 1;
                ShowInfoMessage(Tr(kTxtRcAucuneVoieMemoire));
            }
        }
        return S_OK;
    }

    // Shared by the start and stop windows, because each choice reaches past its own group: the
    // start kind can hide the stop group, and both kinds decide whether the group for what follows
    // the acquisition is shown.
    static void AfterConditionWindow() {
        OnShown([](Page_Trigger* page) {
            page->ShowPeriodTexts();
            page->ShowStartSummary();
            page->ShowStopSummary();
            page->ShowAcquisitionSummary();
            page->ShowAfterAcquisition();
        });
    }

    HRESULT OnStartClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (NullArguments(sender, args)) return E_INVALIDARG;
        OpenDialogForAnswer(kStartWindow, &Page_Trigger::AfterConditionWindow);
        return S_OK;
    }
    HRESULT OnStopClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (NullArguments(sender, args)) return E_INVALIDARG;
        OpenDialogForAnswer(kStopWindow, &Page_Trigger::AfterConditionWindow);
        return S_OK;
    }

    // ------------------------------------------------- storage handlers

    HRESULT OnRealTimeCheckClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (NullArguments(sender, args)) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        const uint8_t ticked = IsTicked(sender) ? 1 : 0;
        if (index == 0) {
            // The tick is stored before the refresh, because the Show methods read gSetup and not
            // the check box.
            SetLockedByte(&gSetup.SaveInDirectMode, ticked);
            Refresh([this] {
                ShowStorageGroups();
                // Saving in real time takes away the offer to save afterwards, so that group has
                // to be redrawn along with the storage one.
                ShowAfterAcquisition();
                ShowPeriodTexts();
                ShowAcquisitionSummary();
            });
        } else if (index == 1) {
            // Ticking this box leads ShowStorageGroups to write the largest size. Clearing it
            // leaves the stored size as it is.
            SetLockedByte(&gSetup.FileSizeMode, ticked);
            Refresh([this] {
                ShowStorageGroups();
                ShowPeriodTexts();
            });
        }
        QueueSetupCommitOnce();
        UpdateStatusForPage();
        return S_OK;
    }

    // One window serves for choosing a folder or a file. The use and the two list flags are set
    // before it opens, since it reads the flags when it is built.
    static void OpenFileWindow(bool folders, DialogAnswered done) {
        SetLockedByte(&gSavedState.ActiveUse, kFileUseRecordings);
        gFolderListEnabled = folders ? 1 : 0;
        gFileListEnabled = folders ? 0 : 1;
        OpenDialogForAnswer(kFileWindow, done);
    }

    static void OpenSizeKeypad(bool integerOnly) {
        ResetNumericEntry();
        NumericEntry& e = gNumericEntry;
        std::snprintf(e.title, sizeof e.title, "%s", Tr(kTxtRcNombreMaxEchantillons));
        std::snprintf(e.unit, sizeof e.unit, "%s", Tr(kTxtRcEchantillons));
        e.unitGiven = 1;
        e.noSign = 1;
        e.sign[0] = 0;
        // The real-time group asks for whole numbers and the file group also accepts decimals.
        e.integerOnly = integerOnly ? 1 : 0;
        e.kiloMegaMode = 1;
        e.multiplier = 1;
        e.firstKeyReplaces = 1;
        // The limit is stored in thousands or millions, while the keypad works in samples: 2.5
        // with unit 1 opens as 2,500,000.
        e.value = static_cast<float>(gSetup.FileSizeLimit * (gSetup.FileSizeUnit == 1 ? 1e6f : 1e3f));
        OpenNumericKeypad(&Page_Trigger::OnMaxSamplesEntered);
    }

    HRESULT OnRealTimeButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (NullArguments(sender, args)) return E_INVALIDARG;
        // Positions in the real-time group: 2 is the folder, 4 the size limit, 5 the sampling
        // period.
        switch (IndexInParent(sender)) {
        case 2: OpenFileWindow(true, &Page_Trigger::OnFolderChosen); break;
        // "Taille maximum" is cleared only when a size is accepted: a
        // cancelled keypad leaves it as it was.
        case 4: OpenSizeKeypad(true); break;
        case 5: OpenDialogForAnswer(kPeriodWindow, &Page_Trigger::OnPeriodClosed); break;
        default: break;
        }
        QueueSetupCommitOnce();
        return S_OK;
    }

    HRESULT OnFileButtonClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (NullArguments(sender, args)) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        // These are positions, not the digits in the names: the check box chkgrdFichier_2 takes
        // place 3, so the names after it run one behind. The arrows named _6 and _7 arrive as 7
        // and 8.
        switch (index) {
        case 1: OpenFileWindow(true, &Page_Trigger::OnFolderChosen); break;
        case 2: OpenFileWindow(false, &Page_Trigger::OnFolderChosen); break;
        case 5: OpenSizeKeypad(false); break;
        case 6:
            // The period window opens only while idle, the same rule that StepPeriod applies to
            // the arrows.
            if (gAcquisitionState == kAcqIdle) OpenDialogForAnswer(kPeriodWindow, &Page_Trigger::OnPeriodClosed);
            break;
        case 7:
        case 8:
            if (StepPeriod(index == 8))
                Refresh([this] {
                    ShowStoragePeriodTexts();
                    ShowStorageGroups();
                    ShowAcquisitionSummary();
                    UpdateStatusForPage();
                });
            break;
        default: break;
        }
        return S_OK;
    }

    static void OnMaxSamplesEntered() {
        // A cancelled entry changes neither the size nor the tick for the maximum.
        if (gNumericEntry.result != 1) return;
        StoreMaximumSamples(gNumericEntry.value);
        OnShown([](Page_Trigger* page) { page->ShowStorageGroups(); });
    }

public:
    static void StoreMaximumSamples(double v) {
        // The limit is held between 1000 and 1e9 samples. The negated test also sends a NaN to
        // 1000.
        if (!(v >= 1000)) v = 1000;
        if (v > 1e9) v = 1e9;
        // Above a million the value is kept in millions, otherwise in thousands: 2,500,000 is
        // stored as 2.5 with unit 1, and 50,000 as 50 with unit 0. Exactly a million stays 1000
        // thousands.
        const uint8_t millions = v > 1e6 ? 1 : 0;
        SetLockedByte(&gSetup.FileSizeUnit, millions);
        SetSharedWord(&gSetup.FileSizeLimit, static_cast<float>(v / (millions ? 1e6 : 1e3)));
        // The maximum box follows the value: an entry that reaches 1e9 ticks it, a smaller one
        // clears it. Otherwise the next ShowStorageGroups would write the maximum over the new
        // size.
        SetLockedByte(&gSetup.FileSizeMode, v == 1e9 ? 1 : 0);
        QueueSetupCommitOnce();
    }

private:
    // Used after choosing a folder or a file: the names are read again from gSetup.
    static void OnFolderChosen() {
        OnShown([](Page_Trigger* page) {
            page->ShowFileNames();
            page->ShowStorageGroups();
        });
    }

    HRESULT OnFileMaxSizeClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (NullArguments(sender, args)) return E_INVALIDARG;
        // Stored before the refresh, which writes the largest size if the box is now ticked. This
        // box and the one in the real-time group share a single setting.
        SetLockedByte(&gSetup.FileSizeMode, IsTicked(sender) ? 1 : 0);
        Refresh([this] { ShowStorageGroups(); });
        QueueSetupCommitOnce();
        return S_OK;
    }

    HRESULT OnAfterAcqModeClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (NullArguments(sender, args)) return E_INVALIDARG;
        const int index = IndexInParent(sender);
        // The child number is the stored kind, so only 0 and 1 are let through. Nothing is
        // redrawn, as no other group depends on this choice.
        if (index == 0 || index == 1) SetLockedByte(&gSetup.ChartStopKind, index);
        QueueSetupCommitOnce();
        return S_OK;
    }

    HRESULT OnAfterAcqSaveClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (NullArguments(sender, args)) return E_INVALIDARG;
        SetLockedByte(&gSetup.SaveFile, IsTicked(sender) ? 1 : 0);
        // The file button of this group appears or goes with the tick, so the group must be drawn
        // again after the store.
        Refresh([this] {
            ShowStorageGroups();
            ShowAfterAcquisition();
            ShowAcquisitionSummary();
        });
        QueueSetupCommitOnce();
        UpdateStatusForPage();
        return S_OK;
    }

    HRESULT OnAfterAcqFileClick(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
        if (NullArguments(sender, args)) return E_INVALIDARG;
        // Opens the file list and not the folder list; the callback splits the chosen path into
        // folder and prefix.
        OpenFileWindow(false, &Page_Trigger::OnAfterAcqFileChosen);
        return S_OK;
    }

    static void OnAfterAcqFileChosen() {
        const ChosenRecordPath chosen = SplitChosenRecordPath(gSelectedFilePath, kSelectedFilePathLength);
        // Both parts are stored before the refresh, because ShowFileNames reads them from gSetup.
        // The sizes are those of the chosen parts, so the setup fields must be at least as long.
        CopyLocked(gSetup.RecordFilePrefix, chosen.prefix, sizeof chosen.prefix);
        CopyLocked(gSetup.RecordFolder, chosen.folder, sizeof chosen.folder);
        OnShown([](Page_Trigger* page) {
            page->ShowFileNames();
            page->ShowStorageGroups();
        });
        QueueSetupCommitOnce();
    }

    // Set by the Show methods when they repair or change a setting. Refresh reads and clears it
    // after giving the lock back, so code running under the lock does not queue the commit itself.
    bool commitWanted = false;
    // True while ShowAcquisitionSummary redraws the page after adding a channel; it limits that
    // recursion to one level.
    bool rebuilding = false;

    // The names are those bound in BindElements and must match the layout. Grids are used to reach
    // children by position, and the buttons are held mainly so that their clicks can be hooked.
    XRPtr<IXRGrid> grdPgTrigger, grdBlocs;
    XRPtr<IXRRepeatButton> rbtngrdBlocs_1, rbtngrdBlocs_2;
    XRPtr<IXRButton> btngrdBlocs_3, btngrdBlocs_4;
    XRPtr<IXRRepeatButton> rbtngrdBlocs_5, rbtngrdBlocs_6;
    XRPtr<IXRGrid> grdPapier;
    XRPtr<IXRRadioButton> rbtgrdPapier_0, rbtgrdPapier_1;
    XRPtr<IXRButton> btngrdPapier_2;
    XRPtr<IXRRepeatButton> rbtngrdPapier_3, rbtngrdPapier_4;
    XRPtr<IXRButton> btngrdPapier_5;
    XRPtr<IXRGrid> grdFichierSuppl;
    XRPtr<IXRCheckBox> chkgrdFichierSuppl_0, chkgrdFichierSuppl_1;
    XRPtr<IXRButton> btngrdFichierSuppl_2, btngrdFichierSuppl_4, btngrdFichierSuppl_5;
    XRPtr<IXRGrid> grdFichier;
    XRPtr<IXRButton> btngrdFichier_1, btngrdFichier_2;
    XRPtr<IXRCheckBox> chkgrdFichier_2;
    XRPtr<IXRButton> btngrdFichier_4, btngrdFichier_5;
    XRPtr<IXRRepeatButton> rbtngrdFichier_6, rbtngrdFichier_7;
    XRPtr<IXRGrid> grdStart;
    XRPtr<IXRButton> btngrdStart_15;
    XRPtr<IXRGrid> grdArret;
    XRPtr<IXRButton> btngrdArret_15;
    XRPtr<IXRGrid> grdGabarit;
    XRPtr<IXRButton> btngrdGabarit_1, btngrdGabarit_2;
    XRPtr<IXRGrid> grdSuiteAcq;
    XRPtr<IXRRadioButton> rbtgrdSuiteAcq_0, rbtgrdSuiteAcq_1;
    XRPtr<IXRCheckBox> chkgrdSuiteAcq_2;
    XRPtr<IXRButton> btngrdSuiteAcq_3;
    XRPtr<IXRGrid> grdEtiquetteSuiteAcq, grdAcquisition;
    XRPtr<IXRUIElement> usrBargraphTrigger, usrBargraph10ChannelsConfig, usrStatusTrigger;
};

}  // namespace

// Returns 1 if the start condition watches a channel that is not recorded, else 0. It looks at the
// start only, and only at a threshold condition: manual, timed and logic starts give 0.
int TriggerUsesUnrecordedChannel() {
    const ConditionRecord& start = gSetup.StartCondition;
    if (gSetup.StartTriggerKind != 1 || start.IsLogic != 0) return 0;
    // Goes one past the channel slots, like the listing in ShowConditionEntries, so the source
    // without thresholds is checked as well.
    for (int k = 0; k <= kChannelSlots; ++k) {
        if (ChannelSetHas(gSetup.RecordedChannels, k)) continue;
        // In a combination, one unrecorded channel in either threshold set is enough. A
        // single-channel condition is tested by its channel number below.
        if (start.ChannelMode == 1 && (ChannelSetHasBit(start.S1Channels, k) || ChannelSetHasBit(start.S2Channels, k)))
            return 1;
        if (start.ChannelMode == 0 && start.Channel == k) return 1;
    }
    return 0;
}

// Looks up the elements of the loaded page again and redraws it; without a page it fails. Click
// handlers are not added here, that is left to OnLoaded. The result tells of the binding alone, so
// a refresh skipped on a busy lock does not show in it.
HRESULT BindShownRecordingPage() {
    if (!gShownTrigger) return E_FAIL;
    const HRESULT hr = gShownTrigger->BindElements();
    gShownTrigger->Refresh([] { gShownTrigger->ShowAll(); });
    return hr;
}

// Lets code outside reach the same limits and unit choice as the keypad, as the page class is
// private to this file. It needs no page to be loaded and redraws nothing.
void StoreRecordingMaximumSamples(double samples) { Page_Trigger::StoreMaximumSamples(samples); }

// Gives null when memory runs out instead of throwing; the caller must test for it.
CustomUserControl* MakePageTrigger(const UserControlClass& type) { return new (std::nothrow) Page_Trigger(type); }
