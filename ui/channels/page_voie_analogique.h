// The settings page of one channel (page 14): gActiveChannel's name,
// colour, thickness, input type, range, thresholds, recording, scaling
// function and a status panel with its live value.
#pragma once
#include <cstdint>
#include <string>

#include "platform/xaml/host_window.h"

class CustomUserControl;
struct UserControlClass;

constexpr int32_t kAnalogChannelPage = 14;
constexpr uint32_t kTimerAnalogChannelRefresh = 11;
constexpr uint32_t kAnalogChannelRefreshMs = 330;

// Positions in grdStatusVoie.
constexpr int kStatusLiveValueChild = 7;

class Page_VoieAnalogique;
// The page shown, or null once another page is current.
extern Page_VoieAnalogique* gVoieAnalogiquePage;

// The formula button's text of function channel 204..243: "a*Voie A op
// c*Voie B + b", each coefficient without trailing zeros, the constant
// left out when b is 0.
std::u16string AnalogFunctionFormula(int channel);
// A frequency channel's display between Hz and revolutions a minute: law 2
// with a = 60 and b = 0 is the rpm display.
void ToggleRpmDisplay(int channel);

// Timer 11: the live value line of the channel shown.
void OnAnalogChannelRefreshTimer(HostWindow* window, uint32_t id);

CustomUserControl* MakePageVoieAnalogique(const UserControlClass& type);
