// The F(t) page's template (GO/NO-GO) view and its editing bar: the
// channel shown, the four tolerance captions, the sample curve, and the
// buttons that choose the channel and colour, key or step the tolerances
// and save the template.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "acquisition/template_test.h"
#include "core/channel_set.h"
#include "core/instrument_locks.h"
#include "core/locked_setters.h"
#include "core/setup_record.h"
#include "core/text_lookup.h"
#include "display/trace_cursors.h"
#include "platform/os/os_sync.h"
#include "texts/text_tables.h"
#include "ui/chart/dialogs/wnd_couleur.h"
#include "ui/chart/ft/ft_window_words.h"
#include "ui/chart/ft/page_ft.h"
#include "ui/shell/element_accessors.h"
#include "ui/shell/message_services.h"
#include "ui/shell/numeric_keypad.h"
#include "ui/shell/popup_stack.h"
#include "ui/shell/shared_brushes.h"
#include "ui/shell/ui_action_queue.h"

namespace {

// Handles the template's editing bar and draws its sample curve. OnTemplateButton dispatches on
// the button's position: channel, colour and keyed values open a window or keypad and finish in a
// callback, while step buttons act at once. Changes to the channel, the colour or a tolerance end
// in RebuildTemplate, which works under the shared data lock. Callbacks look up the live page
// again instead of keeping a pointer to it, since it may be gone by then.
constexpr uint32_t kTemplateDataWaitMs = 500;
constexpr int32_t kChannelChoiceWindow = 13;
constexpr int kSampleInset = 25;
constexpr int kMemoryChannels = 4;

struct Tolerance {
    // Points at the global byte itself, so writing through a table row changes the tolerance in
    // use.
    uint8_t* value;
    int keyedMin;
    int keyedMax;
    // Upper limit for the step button alone. In the last row a keyed 100 is accepted, and a step
    // up then leaves it at 100.
    int stepMax;
    TextEntry title;
};
// The value buttons 2, 5, 8 and 11, each with its two step buttons after it.
const Tolerance kTolerances[4] = {
    {&gTemplateTimeTolerance, 0, 50, 50, kTxtFtiGabaritDeltaX},
    {&gTemplateAmplitudeTolerance, 0, 50, 50, kTxtFtiGabaritDeltaY},
    {&gTemplateStartPercent, 0, 99, 99, kTxtFtiGabaritDebut},
    {&gTemplateEndPercent, 1, 100, 99, kTxtFtiGabaritFin},
};

// Row being keyed, set before the keypad opens because its callback takes no argument.
int gKeyedTolerance = 0;

// The template is built from the stored run and the setup, which the main
// loop shares under the data lock.
void RebuildTemplate() {
    OsMutexLock data(gDataMutex, kTemplateDataWaitMs);
    // If the lock is not obtained in time, the previous template stays in place and the caller is
    // not told.
    if (data.held()) BuildGoNoGoTemplate();
}

void RefreshCaptionsOfLivePage() {
    if (Page_Ft* page = LiveFtPage()) page->RefreshToleranceCaptions();
}

void OnToleranceKeyed() {
    if (gNumericEntry.result != 1) return;
    const Tolerance& t = kTolerances[gKeyedTolerance];
    const double value = gNumericEntry.value;
    // A value that is not a number keeps the tolerance.
    if (!std::isfinite(value)) return;
    *t.value = static_cast<uint8_t>(std::clamp(value, static_cast<double>(t.keyedMin), static_cast<double>(t.keyedMax)));
    RebuildTemplate();
    RefreshCaptionsOfLivePage();
}

}  // namespace

// Keeps the current channel while the stored run has it; otherwise takes the lowest of channels
// 0..3 that was recorded. With none of them recorded, the channel is left unchanged.
void Page_Ft::ChooseMemoryChannel() {
    if (gFtMemoryChannel >= 0 && gFtMemoryChannel < kChannelSlots && ChannelSetHasBit(gStoredRecordChannels, gFtMemoryChannel))
        return;
    for (int c = 0; c < kMemoryChannels; ++c) {
        if (!ChannelSetHasBit(gStoredRecordChannels, c)) continue;
        gFtMemoryChannel = c;
        return;
    }
}

void Page_Ft::RefreshToleranceCaptions() {
    auto bar = Get<IXRGrid>(kFt_grdBoutonsGabarit);
    char text[16];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(text, sizeof text, "%d", *kTolerances[i].value);
        SetChildText(bar, 3 * i + 2, text, nullptr);
    }
}

void Page_Ft::RefreshTemplateView() {}

void Page_Ft::DrawTemplateSample() {
    const float W = gFtTraceWidth, H = gFtTraceHeight;
    const int g = gFtMemoryChannel;
    if (W == 0.0f || g < 0 || g >= kTracePolylineCount) return;
    // The bump spans the middle third, shrunk by 25 on both sides per channel number. At width
    // 300, channel 0 gets 100..200 and channel 1 gets 125..175; once a exceeds b the curve is a
    // flat line at two thirds of the height.
    const float a = W / 3.0f + kSampleInset * g;
    const float b = 2.0f * W / 3.0f - kSampleInset * g;
    IXRPointCollection* points = gTracePoints[g].Get();
    if (!points) return;
    points->Clear();
    float previous = 2.0f * H / 3.0f;
    for (int x = 0; x < W; ++x) {
        float y = 2.0f * H / 3.0f;
        if (x >= a && x <= b) {
            // At x = a the formula divides by 0: the point repeats the one
            // before it.
            const float d = x - a;
            y = d == 0.0f ? previous : H / 3.0f + (H / 30.0f) * std::sin(static_cast<float>(x)) / d;
        }
        const XRPoint p{static_cast<float>(x), y};
        points->Add(&p);
        previous = y;
    }
    if (gTracePolylines[g]) gTracePolylines[g]->SetPoints(points);
}

HRESULT Page_Ft::OnTemplateButton(IXRDependencyObject* sender, XRRoutedEventArgs* args) {
    if (!sender || !args) return E_INVALIDARG;
    ResetNumericEntry();
    gNumericEntry.noSign = 1;
    gNumericEntry.noPrefix = 1;
    gNumericEntry.unitGiven = 1;
    gNumericEntry.unit[0] = '\0';
    // Positions 0 and 1 are channel and colour, 14 is save. Between them, each tolerance has three
    // buttons: its value, then step down and step up.
    const int index = IndexInParent(sender);
    switch (index) {
    case 0:
        gTemplateChannel = gCursorChannel;
        FtPrepareChannelChoice(gCursorChannel);
        OpenWindowWithCompletion(kChannelChoiceWindow, [] {
            gTemplateChannel = static_cast<uint8_t>(FtChosenChoiceChannel());
            RebuildTemplate();
            if (Page_Ft* page = LiveFtPage()) {
                // RebuildTemplate has released the lock by now, so the scales take it again on
                // their own.
                OsMutexLock data(gDataMutex, kTemplateDataWaitMs);
                if (data.held()) page->UpdateValueScales(-1);
            }
        });
        break;
    case 1: {
        {
            OsMutexLock data(gDataMutex, kTemplateDataWaitMs);
            // The inner block releases the lock before the colour window opens, so the main loop
            // is not held up while the user chooses.
            if (!data.held()) break;
            gColourChoice = ColourToOpaqueArgb(gSetup.TemplateColour);
        }
        OpenWindowWithCompletion(kColourWindow, [] {
            const uint32_t colour = ColourToOpaqueArgb(gColourChoice) & 0x00FFFFFFu;
            SetLockedInt(reinterpret_cast<int32_t*>(&gSetup.TemplateColour), static_cast<int32_t>(colour));
            SetBrushColor(colour, gDisplayColour4Brush.Get());
            if (Page_Ft* page = LiveFtPage()) page->RefreshTemplateView();
            CommitSetupRecord();
            RebuildTemplate();
        });
        break;
    }
    case 2:
    case 5:
    case 8:
    case 11: {
        gKeyedTolerance = index / 3;
        const Tolerance& t = kTolerances[gKeyedTolerance];
        std::snprintf(gNumericEntry.title, sizeof gNumericEntry.title, "%s", Tr(t.title));
        gNumericEntry.value = *t.value;
        OpenNumericKeypad(OnToleranceKeyed);
        break;
    }
    case 14: {
        gInfoHasButton = 1;
        // Starts as a failure, so a lock that is not obtained is reported as a disk error and not
        // as a saved template.
        uint32_t written = 1;
        {
            OsMutexLock data(gDataMutex, kTemplateDataWaitMs);
            if (data.held()) written = SaveAndUpdateGoNoGoTemplate(gCursorChannel);
        }
        // A file that was not written is no saved template.
        if (written == 0) {
            ShowInfoMessage(Tr(kTxtFtiGabaritEnregistre));
        } else {
            ShowErrorMessage(Tr(kTxtErreurDisque));
        }
        break;
    }
    default: {
        if (index < 3 || index > 13) break;
        // Buttons 3 and 4 give row 0, and 12 and 13 give row 3. A remainder of 1 means up, so 4,
        // 7, 10 and 13 raise the value.
        const Tolerance& t = kTolerances[index / 3 - 1];
        const bool up = index % 3 == 1;
        uint8_t& value = *t.value;
        // The byte is unsigned: stepping down from 0 would wrap to 255.
        if (!up && value != 0) --value;
        if (up && value < t.stepMax) ++value;
        RefreshToleranceCaptions();
        RebuildTemplate();
        break;
    }
    }
    return S_OK;
}
