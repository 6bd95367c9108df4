// The user-control classes of the program: registration, creation by class
// id and by markup, and the life of an instance.
#include <gtest/gtest.h>

#include "application_test_classes.h"
#include "platform/xaml/xaml_loader.h"

namespace {

using namespace test_classes;

// An arbitrary module handle. It only has to be the same in AddResourceModule, in the controls and
// in the XAML sources.
constexpr uintptr_t kModule = 0x5E57;

// Only the first field varies, so Id(2) starts with 0xC1A55002 and different numbers give
// different ids.
XRGuid Id(uint32_t n) { return XRGuid{0xC1A55000u + n, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}}; }

// The last number is the resource id under which Register adds the class's markup. The objects
// also carry the counters that the tests read, and these run on from test to test.
TestClass gPanel{Id(1), "TestPanel", 1};
TestClass gHolder{Id(2), "TestHolder", 2};
TestClass gPart{Id(3), "TestPart", 3};
// The extra value is the result its OnLoaded gives, which makes creation fail although the markup
// is sound.
TestClass gFailing{Id(4), "TestFailing", 4, E_NOTIMPL};
TestClass gBroken{Id(5), "TestBroken", 5};
// Number 6 is taken by the dictionary in the same resource table.
TestClass gHoldsFailing{Id(7), "TestHoldsFailing", 7};
constexpr uint16_t kDictionaryId = 6;

// The callback gets no context argument, so each class needs a function of its own; the template
// makes one from the address of the class object.
template <TestClass* type>
HRESULT Create(IXRCustomUserControlBase* control, IXRCustomUserControl** created) {
    return CreateTestControl(type, kModule, control, created);
}

class Classes : public ::testing::Test {
protected:
    // Classes stay registered for the life of the process: once.
    static void SetUpTestSuite() {
        ASSERT_TRUE(XamlInitialize());
        ASSERT_EQ(XamlGetApplication(&app_), S_OK);
        // The suite's set-up can run again in one process, for instance when tests are repeated.
        // Registering the same ids twice would fail with E_FAIL, and a filled module_ shows that
        // it has been done.
        if (!module_.Count()) Register();
    }
    static void Register() {
        module_.Add(1, "TestPanel", UserControl("<Grid x:Name=\"grdTestPanel\"><TextBlock Text=\"Panel\"/></Grid>"));
        // Names TestPart before that class is registered. This works because the name is looked up
        // when a holder is created, not when the markup is added.
        module_.Add(2, "TestHolder",
                    UserControl("<StackPanel x:Name=\"grdTestHolder\"><QES:TestPart x:Name=\"part\"/></StackPanel>"));
        module_.Add(3, "TestPart", UserControl("<Grid x:Name=\"grdTestPart\"/>"));
        module_.Add(4, "TestFailing", UserControl("<Grid x:Name=\"grdTestFailing\"/>"));
        module_.Add(5, "TestBroken", UserControl("<Grid x:Name=\"grdTestBroken\">\n<Nothing/></Grid>"));
        // Given as a whole document, not through UserControl(), because its root has to be a
        // ResourceDictionary.
        module_.Add(kDictionaryId, "TestDictionary",
                    "<ResourceDictionary xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\"\n"
                    "  xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\">\n"
                    "  <SolidColorBrush x:Key=\"TestBrush\" Color=\"#FF123456\"/>\n</ResourceDictionary>\n");
        module_.Add(7, "TestHoldsFailing",
                    UserControl("<Grid x:Name=\"grdTestHoldsFailing\"><QES:TestFailing/></Grid>"));
        // The table is taken only after everything has been added and built.
        module_.Build();
        ASSERT_EQ(app_->AddResourceModule(kModule, module_.Table(), module_.Count()), S_OK);
        uint32_t value = 0;
        const struct {
            TestClass* type;
            XRCreateUserControlCallback create;
        } classes[] = {{&gPanel, Create<&gPanel>},     {&gHolder, Create<&gHolder>},
                       {&gPart, Create<&gPart>},       {&gFailing, Create<&gFailing>},
                       {&gBroken, Create<&gBroken>},   {&gHoldsFailing, Create<&gHoldsFailing>}};
        for (const auto& c : classes)
            ASSERT_EQ(app_->RegisterControl(c.type->id, c.type->name, kXamlProgramNamespace, c.create, &value), S_OK);
    }
    // Lets go of the application but keeps module_, whose count tells a later set-up not to
    // register again.
    static void TearDownTestSuite() { app_ = nullptr; }

    static XRPtr<IXRCustomUserControlBase> RuntimeControl(IXRCustomUserControl* object) {
        XRPtr<IXRCustomUserControlBase> control;
        EXPECT_EQ(object->GetRuntimeControl(&control), S_OK);
        return control;
    }
    // Instances made minus instances gone; 0 means that none was left behind, however many earlier
    // tests created.
    static int Alive(const TestClass& type) { return type.constructed - type.destroyed; }

    static inline XRPtr<IXRApplication> app_;
    static inline MarkupModule module_;
};

TEST_F(Classes, RegistrationChecksItsArguments) {
    uint32_t value = 0;
    // Registrations cannot be repeated, so the row that must succeed takes a new id and name on
    // each run: Id(1001) with Fresh1, then Id(1002) with Fresh2.
    static uint32_t runs = 0;  // a new class each time the test runs
    const std::string fresh = "Fresh" + std::to_string(++runs);
    // Each refused row has one thing wrong and an otherwise unused id or name, so the result
    // belongs to that fault. Malformed arguments give E_INVALIDARG; an id or a name already taken
    // gives E_FAIL.
    const struct {
        XRGuid id;
        const char* name;
        const char* ns;
        XRCreateUserControlCallback create;
        uint32_t* value;
        HRESULT expected;
    } cases[] = {
        {Id(1000 + runs), fresh.c_str(), kXamlProgramNamespace, Create<&gPanel>, &value, S_OK},
        {Id(51), "Other", "clr-namespace:Elsewhere", Create<&gPanel>, &value, E_INVALIDARG},
        {Id(52), "2Digits", kXamlProgramNamespace, Create<&gPanel>, &value, E_INVALIDARG},
        {Id(53), "with space", kXamlProgramNamespace, Create<&gPanel>, &value, E_INVALIDARG},
        {Id(54), nullptr, kXamlProgramNamespace, Create<&gPanel>, &value, E_INVALIDARG},
        {Id(55), "NoNamespace", nullptr, Create<&gPanel>, &value, E_INVALIDARG},
        {Id(56), "NoCallback", kXamlProgramNamespace, nullptr, &value, E_INVALIDARG},
        {Id(57), "NoValue", kXamlProgramNamespace, Create<&gPanel>, nullptr, E_INVALIDARG},
        {Id(1), "SameId", kXamlProgramNamespace, Create<&gPanel>, &value, E_FAIL},
        {Id(58), "TestPanel", kXamlProgramNamespace, Create<&gPanel>, &value, E_FAIL},
    };
    for (const auto& c : cases) {
        // Cleared before each row, so that a number left by an earlier success cannot pass for a
        // new one.
        value = 0;
        EXPECT_EQ(app_->RegisterControl(c.id, c.name, c.ns, c.create, c.value), c.expected)
            << (c.name ? c.name : "(null)");
        if (c.expected == S_OK) {
            EXPECT_NE(value, 0u);
        }
    }
}

TEST_F(Classes, CreationLoadsTheMarkupAndRunsOnLoadedBeforeReturning) {
    XRPtr<IXRCustomUserControl> panel;
    // The counter runs on across tests, so only the difference says that OnLoaded ran exactly
    // once.
    int loadedBefore = gPanel.loaded;
    ASSERT_EQ(app_->CreateObject(gPanel.id, &panel), S_OK);
    EXPECT_EQ(gPanel.loaded, loadedBefore + 1);
    EXPECT_TRUE(gPanel.foundItsElements) << "OnLoaded sees its whole tree";
    EXPECT_FALSE(gPanel.loadedInsideAParent) << "and runs before the caller places it";

    XRPtr<IXRCustomUserControlBase> control = RuntimeControl(panel.Get());
    EXPECT_STREQ(control->TypeName(), "TestPanel");
    XRPtr<IXRGrid> grid;
    EXPECT_EQ(control->FindName("grdTestPanel", &grid), S_OK);
    // The element answers for its program object.
    void* found = nullptr;
    // Asked for the class's id, the element hands out the program object, with a reference added
    // that must be released. The raw pointer is cast back to the interface type it is compared as
    // above.
    EXPECT_EQ(control->QueryInterface(gPanel.id, &found), S_OK);
    EXPECT_EQ(found, static_cast<void*>(panel.Get()));
    static_cast<IXRCustomUserControl*>(found)->Release();

    XRPtr<IXRCustomUserControl> none;
    EXPECT_EQ(app_->CreateObject(Id(999), &none), E_INVALIDARG);
    // A failed creation leaves the caller's pointer empty.
    EXPECT_FALSE(none);
}

TEST_F(Classes, AClassWhoseSetUpOrMarkupFailsIsNeverCreated) {
    // A failure in OnLoaded reaches the caller with its own code. In the third row the same
    // failure happens inside markup, and there it comes out as E_FAIL.
    const struct {
        TestClass* type;
        HRESULT expected;
    } cases[] = {
        {&gFailing, E_NOTIMPL},   // its OnLoaded's failure
        {&gBroken, E_FAIL},       // markup that does not load
        {&gHoldsFailing, E_FAIL}, // markup naming a class that fails
    };
    for (const auto& c : cases) {
        int marks = gMarksAlive;
        XRPtr<IXRCustomUserControl> object;
        EXPECT_EQ(app_->CreateObject(c.type->id, &object), c.expected) << c.type->name;
        EXPECT_FALSE(object);
        EXPECT_EQ(Alive(*c.type), 0) << c.type->name;
        // Matters most for the third row: the embedded control that failed must be gone as well as
        // the class holding it.
        EXPECT_EQ(Alive(gFailing), 0);
        EXPECT_EQ(gMarksAlive, marks) << "its elements went with it";
    }
    XRPtr<IXRCustomUserControl> object;
    // The loop ended with another class's failure, so the broken markup is loaded once more to
    // make LastError speak of it. The unknown element is on the second line of the text given to
    // Register, and the line number 4 counts what UserControl() puts before it.
    app_->CreateObject(gBroken.id, &object);
    EXPECT_NE(app_->LastError().find("TestBroken.xaml:4: unknown element"), std::string::npos) << app_->LastError();
}

TEST_F(Classes, MarkupNamingAClassCreatesTheRegisteredClass) {
    int partsLoaded = gPart.loaded;
    XRPtr<IXRCustomUserControl> holder;
    ASSERT_EQ(app_->CreateObject(gHolder.id, &holder), S_OK);
    EXPECT_EQ(gPart.loaded, partsLoaded + 1);
    EXPECT_EQ(Alive(gPart), 1);

    XRPtr<IXRDependencyObject> part;
    ASSERT_EQ(RuntimeControl(holder.Get())->FindName("part", &part), S_OK);
    EXPECT_STREQ(part->TypeName(), "TestPart");
    void* object = nullptr;
    // The tree holds the element; asking it for the class's id leads from there to the program
    // object.
    ASSERT_EQ(part->QueryInterface(gPart.id, &object), S_OK);
    auto* program = static_cast<IXRCustomUserControl*>(object);
    // The cast down is valid because the creation callbacks here make their objects through
    // CreateTestControl.
    EXPECT_EQ(static_cast<TestControl*>(program)->Type(), &gPart);
    EXPECT_FALSE(gPart.loadedInsideAParent) << "created before the holder placed it";
    // This reference and the one in part must both go before the holder does, or the embedded part
    // would stay alive and the last check would fail.
    program->Release();
    part = nullptr;

    holder = nullptr;
    EXPECT_EQ(Alive(gHolder), 0);
    EXPECT_EQ(Alive(gPart), 0) << "the embedded part went with the tree that held it";
}

TEST_F(Classes, ThePairLivesWhileAnythingHoldsEither) {
    // Marks are compared with their number at the start, so elements kept alive elsewhere do not
    // disturb the counts.
    int marks = gMarksAlive;
    {  // nothing but the caller's reference
        XRPtr<IXRCustomUserControl> panel;
        app_->CreateObject(gPanel.id, &panel);
        EXPECT_EQ(gMarksAlive, marks + 1);
    }
    EXPECT_EQ(Alive(gPanel), 0);
    EXPECT_EQ(gMarksAlive, marks);

    auto grid = XRMake<IXRGrid>();
    {  // only the tree holds the element
        XRPtr<IXRCustomUserControl> panel;
        app_->CreateObject(gPanel.id, &panel);
        // The list takes the program object and places its element. When panel goes out of scope,
        // the tree's hold on the element alone must keep both alive.
        ASSERT_EQ(grid->Children().Add(panel.Get()), S_OK);
    }
    EXPECT_EQ(Alive(gPanel), 1);
    EXPECT_EQ(gMarksAlive, marks + 1);
    grid->Children().Clear();
    // Clearing the list drops the last hold, and the program object goes together with its
    // element.
    EXPECT_EQ(Alive(gPanel), 0);
    EXPECT_EQ(gMarksAlive, marks);

    {  // only the program object is held, between two places in the tree
        XRPtr<IXRCustomUserControl> panel;
        app_->CreateObject(gPanel.id, &panel);
        grid->Children().Add(panel.Get());
        int index = -1;
        grid->Children().IndexOf(panel.Get(), &index);
        EXPECT_EQ(index, 0);
        ASSERT_EQ(grid->Children().Remove(panel.Get()), S_OK);
        EXPECT_EQ(gMarksAlive, marks + 1) << "its element lives with the program object";
        auto other = XRMake<IXRStackPanel>();
        ASSERT_EQ(other->Children().Add(panel.Get()), S_OK);
        // Now only the second parent holds the pair, so it lives until that parent is released.
        panel = nullptr;
        EXPECT_EQ(Alive(gPanel), 1);
        other = nullptr;
        EXPECT_EQ(Alive(gPanel), 0);
        EXPECT_EQ(gMarksAlive, marks);
    }
}

TEST_F(Classes, BuiltInObjectsByTypeName) {
    XRPtr<IXRDependencyObject> object;
    ASSERT_EQ(app_->CreateObject("SolidColorBrush", &object), S_OK);
    EXPECT_NE(dynamic_cast<IXRSolidColorBrush*>(object.Get()), nullptr);
    // The new object arrives with a single reference, the caller's, so letting go of it is enough
    // to destroy it.
    EXPECT_EQ(object->RefCount(), 1u);
    // The pointer still holds the brush from above; the failed call must empty it as well as
    // return the error.
    EXPECT_EQ(app_->CreateObject("NoSuchType", &object), E_INVALIDARG);
    EXPECT_FALSE(object);
    XRPtr<IXRRotateTransform> turn;
    // This overload takes the type from the pointer it is given, so no name is needed.
    ASSERT_EQ(app_->CreateObject(&turn), S_OK);
    EXPECT_EQ(turn->RefCount(), 1u);
}

TEST_F(Classes, ApplicationResourcesComeFromAResourceModule) {
    // Application resources are shared by the whole process. The present dictionary is held so
    // that it can be put back after the load replaces it.
    XRPtr<IXRResourceDictionary> previous(XamlApplicationResources());
    XRXamlSource source{kXRXamlSourceResource, kModule, u"SLWE_XAML", kDictionaryId};
    ASSERT_EQ(app_->LoadResourceDictionary(&source), S_OK);
    // The dictionary keeps the brush; the raw pointer is used only while the loaded dictionary is
    // still in place.
    auto* brush = dynamic_cast<IXRSolidColorBrush*>(XamlApplicationResources()->Find("TestBrush"));
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->color, 0xFF123456u);
    XamlSetApplicationResources(previous.Get());

    // Each row spoils one field of the source that worked above. A source that is malformed in
    // itself gives E_INVALIDARG; one that is well formed but leads to no dictionary gives E_FAIL.
    const struct {
        XRXamlSource source;
        HRESULT expected;
    } bad[] = {
        {{1, kModule, u"SLWE_XAML", kDictionaryId}, E_INVALIDARG},        // not a resource
        {{kXRXamlSourceResource, kModule, nullptr, kDictionaryId}, E_INVALIDARG},
        {{kXRXamlSourceResource, 0x777, u"SLWE_XAML", kDictionaryId}, E_FAIL},  // not a module of ours
        {{kXRXamlSourceResource, kModule, u"SLWE_XAML", 99}, E_FAIL},           // no such resource
        {{kXRXamlSourceResource, kModule, u"XAML_RESOURCE", kDictionaryId}, E_FAIL},
        {{kXRXamlSourceResource, kModule, u"SLWE_XAML", 1}, E_FAIL},  // a UserControl is no dictionary
    };
    for (const auto& c : bad) EXPECT_EQ(app_->LoadResourceDictionary(&c.source), c.expected) << c.source.resourceId;
    EXPECT_EQ(app_->LoadResourceDictionary(nullptr), E_INVALIDARG);
    // Compares addresses: the very same dictionary must still be in place, not an equal or emptied
    // one.
    EXPECT_EQ(XamlApplicationResources(), previous.Get()) << "a failed load changes nothing";
}

}  // namespace
