// The 94 classes: registered in table order, each created by its class id
// with its own markup, its identifiers and its life.
#include <set>
#include <string>

#include "shell_fixture.h"
#include "ui/shell/custom_user_control.h"

namespace {

using UserControls = ShellFixture;

// Names, resource ids and class ids must each be unique, and the order of the table matters
// because the registration numbers follow it. Adding, removing or moving a class means changing
// the figures here as well.
TEST_F(UserControls, NinetyFourClassesRegisteredInTableOrder) {
    EXPECT_STREQ(kUserControlClasses[0].name, "Wnd_ValidationVoieSingleAndFunction10Channels");
    EXPECT_EQ(kUserControlClasses[0].resourceId, 187);
    EXPECT_STREQ(kUserControlClasses[9].name, "Wnd_VoiesSpeciales");
    EXPECT_STREQ(kUserControlClasses[93].name, "Bargraph");
    EXPECT_EQ(kUserControlClasses[93].resourceId, 101);
    std::set<std::string> names;
    std::set<uint16_t> ids;
    int pages = 0, windows = 0, controls = 0;
    for (size_t i = 0; i < kUserControlClassCount; ++i) {
        const UserControlClass& type = kUserControlClasses[i];
        // Registrations are numbered from 1 while the table is indexed from 0; a class registered
        // out of turn shifts the number and fails.
        EXPECT_EQ(gUserControlRegistrations[i], i + 1) << type.name << " registered in its turn";
        names.insert(type.name);
        ids.insert(type.resourceId);
        pages += type.kind == UserControlKind::Page;
        windows += type.kind == UserControlKind::Window;
        controls += type.kind == UserControlKind::Control;
        // Compares each class id with those before it, so every pair is looked at once.
        for (size_t k = 0; k < i; ++k) EXPECT_FALSE(kUserControlClasses[k].classId == type.classId) << type.name;
    }
    EXPECT_EQ(names.size(), 94u);
    // A set drops duplicates, so its size proves the ids distinct. With the lowest at 101 and the
    // highest at 194 there is room for exactly 94 values, so the range has no gaps either.
    EXPECT_EQ(ids.size(), 94u);
    EXPECT_EQ(*ids.begin(), 101);
    EXPECT_EQ(*ids.rbegin(), 194);
    // The three kinds add up to the whole table: 18 + 70 + 6 = 94.
    EXPECT_EQ(pages, 18);
    EXPECT_EQ(windows, 70);
    EXPECT_EQ(controls, 6);
}

TEST_F(UserControls, EveryClassIsCreatedWithItsOwnMarkupAndGoesWithItsLastReference) {
    for (const UserControlClass& type : kUserControlClasses) {
        // Declared inside the loop, so the references of one class are given up before the next
        // class is created.
        XRPtr<IXRCustomUserControl> object;
        ASSERT_EQ(gXamlFactory->CreateObject(type.classId, &object), S_OK) << type.name;
        XRPtr<IXRCustomUserControlBase> element;
        ASSERT_EQ(object->GetRuntimeControl(&element), S_OK);
        EXPECT_STREQ(element->TypeName(), type.name);
        auto* base = static_cast<CustomUserControl*>(object.Get());
        // Compares addresses: the object must refer to its own entry of the table, not to a copy
        // of it.
        EXPECT_EQ(&base->Type(), &type);
    }
}

TEST_F(UserControls, IdentifiersHandOutTheObjectItself) {
    XRPtr<IXRCustomUserControl> object;
    ASSERT_EQ(gXamlFactory->CreateObject(UserControlClassId("Wnd_Num"), &object), S_OK);
    auto* base = static_cast<CustomUserControl*>(object.Get());
    // The starting count. Each successful query below adds one reference that the raw pointer does
    // not give back by itself, so each is followed by a Release.
    const uint32_t count = base->RefCount();
    void* out = nullptr;
    EXPECT_EQ(object->QueryInterface(UserControlClassId("Wnd_Num"), &out), S_OK);
    // The cast gives the address of the interface part of the object, which need not be the
    // address of the whole object.
    EXPECT_EQ(out, static_cast<IXRCustomUserControl*>(object.Get()));
    EXPECT_EQ(base->RefCount(), count + 1);
    object->Release();
    EXPECT_EQ(object->QueryInterface(kIidUnknown, &out), S_OK);
    object->Release();
    // The id of another class is refused, the output is set to null and no reference is taken, so
    // no Release follows and the count ends where it began.
    EXPECT_EQ(object->QueryInterface(UserControlClassId("Wnd_Time"), &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(base->RefCount(), count);
    EXPECT_EQ(object->QueryInterface(kIidUnknown, nullptr), E_POINTER);
}

TEST_F(UserControls, ABaseNotAttachedRefusesEverything) {
    // Passes on the base constructors and attaches no control, which is the one state this test
    // needs and which the factory does not hand out.
    struct Bare : CustomUserControl {
        using CustomUserControl::CustomUserControl;
    };
    XRPtr<CustomUserControl> bare(new Bare(kUserControlClasses[0]));
    XRPtr<IXRCustomUserControlBase> control;
    EXPECT_EQ(bare->GetRuntimeControl(&control), E_FAIL);
    EXPECT_EQ(bare->SetIsEnabled(false), E_FAIL);
    EXPECT_EQ(bare->SetOpacity(0.5f), E_FAIL);
    XRPtr<IXRGrid> grid;
    EXPECT_EQ(bare->FindElement("grdPgGarde", &grid), E_FAIL);
    // A null control is refused without spoiling the object: the first real one can still be
    // attached below.
    EXPECT_EQ(bare->AttachControlBase(nullptr), E_INVALIDARG);
    XRPtr<IXRCustomUserControlBase> first(new IXRCustomUserControlBase("First"));
    XRPtr<IXRCustomUserControlBase> second(new IXRCustomUserControlBase("Second"));
    EXPECT_EQ(bare->AttachControlBase(first.Get()), S_OK);
    // A control is attached once; a second is refused and the first stays in place, as the last
    // check confirms.
    EXPECT_EQ(bare->AttachControlBase(second.Get()), E_FAIL);
    ASSERT_EQ(bare->GetRuntimeControl(&control), S_OK);
    EXPECT_EQ(control.Get(), first.Get());
}

}  // namespace
