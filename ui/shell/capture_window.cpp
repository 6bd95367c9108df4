/*
 * Takes the screen capture and tells the user the outcome, for the status bar directly and for the
 * board command by way of ScreenRunOnUi. Both go through CaptureAndShow, whose text also becomes
 * the command's reply.
 */
#include "ui/shell/capture_window.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/text_lookup.h"
#include "core/ui_message_log.h"
#include "display/screen_capture.h"
#include "platform/board/board_socket.h"
#include "platform/screen/screen.h"
#include "texts/text_tables.h"
#include "ui/shell/message_services.h"

namespace {

// The capture and its message window; *shown gets the path or the error
// window's text.
bool CaptureAndShow(std::string* shown) {
    char path[kCapturePathSize];
    uint8_t medium = kMediumSdCard;
    // A result of 0 means failure, and medium then selects the error text.
    if (CaptureScreenToPath(path, &medium) == 0) {
        *shown = CaptureErrorText(medium);
        ShowErrorMessage(shown->c_str());
        return false;
    }
    // Leaves 128 bytes beyond the path for the sentence, the line break and the terminator;
    // snprintf cuts anything longer.
    char text[kCapturePathSize + 128];
    snprintf(text, sizeof(text), "%s\n%s", Tr(kTxtCopieEcranFichier), path);
    gInfoHasButton = 1;
    ShowInfoMessage(text);
    *shown = path;
    return true;
}

bool CaptureOnUi(void*, std::string* reply) {
    std::string shown;
    const bool written = CaptureAndShow(&shown);
    *reply = UiTextAsOneLine(shown);
    return written;
}

bool RunCapture(const std::vector<std::string>& words, std::string* reply) {
    // The command word must stand alone; with an argument after it no capture is made.
    if (words.size() != 1) return false;
    return ScreenRunOnUi(CaptureOnUi, nullptr, reply);
}

}  // namespace

void CaptureScreenToFile() {
    std::string shown;
    CaptureAndShow(&shown);
}

void RegisterCaptureBoardCommand() { BoardRegisterCommand("capture", "", RunCapture); }
