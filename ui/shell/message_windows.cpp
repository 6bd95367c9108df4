#include "ui/shell/message_windows.h"

#include "core/text_conversion.h"

char16_t gErrorText[kErrorTextSize] = {};
char16_t gInfoText[kInfoTextSize] = {};
uint8_t gLastMessageWindow = 0;
uint8_t gInfoWindowOption = 0;
uint8_t gShownInfoWindowOption = 0;

void ShowErrorMessage(const char* text) {
    AnsiToWide(gErrorText, kErrorTextSize, text != nullptr ? text : "");
    gLastMessageWindow = kErrorWindowId;
}

void ShowInfoMessage(const char* text) {
    AnsiToWide(gInfoText, kInfoTextSize, text != nullptr ? text : "");
    gShownInfoWindowOption = gInfoWindowOption;
    gInfoWindowOption = 0;
    gLastMessageWindow = kInfoWindowId;
}
