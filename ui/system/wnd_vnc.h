// The Modbus window (pop-up 67): the Modbus TCP server switched on and off
// and its port; and the remote-screen window (pop-up 66): the password of
// the remote-screen server, stored encrypted, and the server restarted.
#pragma once
#include <cstdint>
#include <string>

class CustomUserControl;
struct UserControlClass;

constexpr int32_t kRemoteScreenWindow = 66;
constexpr int32_t kModbusWindow = 67;
constexpr char kRemoteScreenProgram[] = "\\flashdisk\\WINVNC.exe";

// A port typed on the keypad: 1 to 65535, or 0 when it is outside.
int32_t AcceptedModbusPort(double value);
// One bullet (U+2022) a character.
std::u16string MaskedText(const std::string& text);

CustomUserControl* MakeWndModbus(const UserControlClass& type);
CustomUserControl* MakeWndVnc(const UserControlClass& type);
