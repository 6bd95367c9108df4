// The 94 user-control classes of the program, registered with the XAML
// runtime in the order of their table (generated from
// resources/xaml/user_controls.txt by tools/user_control_table): name,
// markup resource id, kind and class id. Each has its maker in
// kBuiltUserControls; registration refuses a class without one.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/xaml/xaml_application.h"

class CustomUserControl;

enum class UserControlKind : uint8_t { Page, Window, Control };

using CreateForRuntime = HRESULT (*)(IXRCustomUserControlBase* runtimeControl, IXRCustomUserControl** created);

struct UserControlClass {
    const char* name;
    uint16_t resourceId;
    UserControlKind kind;
    XRGuid classId;
    CreateForRuntime create;
};

constexpr size_t kUserControlClassCount = 94;
extern const UserControlClass kUserControlClasses[kUserControlClassCount];

// The creation of the class of row Row, as the runtime calls it.
HRESULT CreateUserControlOfRow(size_t row, IXRCustomUserControlBase* runtimeControl, IXRCustomUserControl** created);
template <size_t Row>
HRESULT CreateUserControlOfRow(IXRCustomUserControlBase* runtimeControl, IXRCustomUserControl** created) {
    return CreateUserControlOfRow(Row, runtimeControl, created);
}

// The class of that name; null for a name the table does not hold.
const UserControlClass* FindUserControlClass(const char* name);
// Its class id; the null id for an unknown name.
XRGuid UserControlClassId(const char* name);

// Registers the classes in table order, stopping at the first failure.
HRESULT RegisterUserControls();
// What the runtime wrote for each class when it registered it.
extern uint32_t gUserControlRegistrations[kUserControlClassCount];
