// Laying out a whole tree: SizeChanged and Loaded, collapsed subtrees, and
// handlers that change the tree while it is laid out.
#include <gtest/gtest.h>

#include <vector>

#include "platform/xaml/xaml_layout.h"

namespace {

// Each test builds a small tree, hooks handlers to some elements, calls XamlLayoutTree with a
// rectangle and then reads the elements' bounds and what the handlers recorded. The tree is often
// laid out more than once, because elements carry state from one call to the next: the last size
// noted and whether Loaded was raised. Two tests widen the rectangle to 400 to force a size
// change. The last two have handlers that alter the tree during the call, and check that no layout
// is left pending.
constexpr XRRect kScreen{0, 0, 300, 200};

struct SizeLog {
    std::vector<XRSizeChangedEventArgs> calls;
    // The handler keeps a pointer to this log, so the log must stay in place for as long as a
    // layout can raise the event. The arguments are copied, as they arrive by pointer.
    void Watch(IXRFrameworkElement* element) {
        element->AddSizeChangedEventHandler([this](IXRDependencyObject*, XRSizeChangedEventArgs* args) {
            calls.push_back(*args);
            return S_OK;
        });
    }
};

TEST(XamlLayoutTree, SizeChangedOncePerChange) {
    auto root = XRMake<IXRGrid>();
    auto child = XRMake<IXRRectangle>();
    // Ten on every side takes 20 from each dimension: 300x200 leaves 280x180, and a width of 400
    // leaves 380.
    child->margin = {10, 10, 10, 10};
    root->Children().Add(child.Get());
    SizeLog log;
    log.Watch(child.Get());

    XamlLayoutTree(root.Get(), kScreen);
    XamlLayoutTree(root.Get(), kScreen);
    ASSERT_EQ(log.calls.size(), 1u) << "the same size twice is one change";
    EXPECT_FLOAT_EQ(log.calls[0].previousSize.width, 0);
    EXPECT_FLOAT_EQ(log.calls[0].newSize.width, 280);
    EXPECT_FLOAT_EQ(log.calls[0].newSize.height, 180);

    // Only the width grows, so the one further call must carry the old 280 as its previous width
    // and an unchanged height.
    XamlLayoutTree(root.Get(), {0, 0, 400, 200});
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_FLOAT_EQ(log.calls[1].previousSize.width, 280);
    EXPECT_FLOAT_EQ(log.calls[1].newSize.width, 380);
    EXPECT_FLOAT_EQ(log.calls[1].newSize.height, 180);
}

TEST(XamlLayoutTree, LoadedOnceParentsFirst) {
    auto root = XRMake<IXRGrid>();
    auto stack = XRMake<IXRStackPanel>();
    auto first = XRMake<IXRButton>();
    auto second = XRMake<IXRTextBlock>();
    root->Children().Add(stack.Get());
    stack->Children().Add(first.Get());
    stack->Children().Add(second.Get());
    std::vector<IXRDependencyObject*> order;
    // Handlers are added in the reverse of the expected order, so a result that merely followed
    // registration would fail.
    for (IXRFrameworkElement* e : std::vector<IXRFrameworkElement*>{second.Get(), first.Get(), stack.Get(), root.Get()})
        e->AddLoadedEventHandler([&order](IXRDependencyObject* sender, XRRoutedEventArgs*) {
            order.push_back(sender);
            return S_OK;
        });
    XamlLayoutTree(root.Get(), kScreen);
    XamlLayoutTree(root.Get(), kScreen);
    // Siblings come in the order they were added. The second layout must add nothing, as a
    // repeated Loaded would make the vector longer.
    const std::vector<IXRDependencyObject*> expected{root.Get(), stack.Get(), first.Get(), second.Get()};
    EXPECT_EQ(order, expected);
}

TEST(XamlLayoutTree, CollapsedSubtreeWaitsUntilShown) {
    auto root = XRMake<IXRGrid>();
    auto panel = XRMake<IXRStackPanel>();
    auto inner = XRMake<IXRRectangle>();
    // The width stays unset, so once shown the rectangle takes the full 300 of the screen.
    inner->height = 20;
    panel->Children().Add(inner.Get());
    root->Children().Add(panel.Get());
    panel->SetVisibility(XRVisibility_Collapsed);
    SizeLog log;
    log.Watch(inner.Get());

    XamlLayoutTree(root.Get(), kScreen);
    EXPECT_FALSE(panel->loadedRaised);
    EXPECT_FALSE(inner->loadedRaised);
    EXPECT_FLOAT_EQ(panel->bounds.width, 0);
    EXPECT_FLOAT_EQ(inner->bounds.width, 0) << "not arranged";
    EXPECT_TRUE(log.calls.empty());

    panel->SetVisibility(XRVisibility_Visible);
    XamlLayoutTree(root.Get(), kScreen);
    EXPECT_TRUE(panel->loadedRaised);
    EXPECT_TRUE(inner->loadedRaised);
    EXPECT_FLOAT_EQ(inner->bounds.width, 300);
    EXPECT_EQ(log.calls.size(), 1u);

    // Collapsed again: no room, and no SizeChanged for what is not laid out.
    panel->SetVisibility(XRVisibility_Collapsed);
    XamlLayoutTree(root.Get(), kScreen);
    EXPECT_FLOAT_EQ(panel->bounds.width, 0);
    EXPECT_EQ(log.calls.size(), 1u);
}

// Layouts with no handler anywhere still note each size and which elements
// were shown: handlers added afterwards hear what changes from then on.
TEST(XamlLayoutTree, HandlersAddedAfterLayoutsWithoutAnyHearLaterChanges) {
    auto root = XRMake<IXRGrid>();
    auto child = XRMake<IXRRectangle>();
    child->margin = {10, 10, 10, 10};
    auto panel = XRMake<IXRStackPanel>();
    auto inner = XRMake<IXRRectangle>();
    inner->height = 20;
    panel->Children().Add(inner.Get());
    root->Children().Add(child.Get());
    root->Children().Add(panel.Get());
    panel->SetVisibility(XRVisibility_Collapsed);
    XamlLayoutTree(root.Get(), kScreen);
    // Both layouts run before any handler exists; the child's 280x180 has to be noted here for the
    // later checks to hold.
    XamlLayoutTree(root.Get(), kScreen);
    EXPECT_TRUE(child->loadedRaised);
    EXPECT_FALSE(inner->loadedRaised) << "not shown yet";

    SizeLog log;
    log.Watch(child.Get());
    int innerLoaded = 0;
    inner->AddLoadedEventHandler([&innerLoaded](IXRDependencyObject*, XRRoutedEventArgs*) {
        ++innerLoaded;
        return S_OK;
    });
    XamlLayoutTree(root.Get(), kScreen);
    EXPECT_TRUE(log.calls.empty()) << "the size is the one already noted";

    panel->SetVisibility(XRVisibility_Visible);
    // One layout checks both halves: the child reports 280x180 as its previous size, not zero, and
    // inner is shown for the first time, so its late handler still hears Loaded.
    XamlLayoutTree(root.Get(), {0, 0, 400, 200});
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_FLOAT_EQ(log.calls[0].previousSize.width, 280);
    EXPECT_FLOAT_EQ(log.calls[0].previousSize.height, 180);
    EXPECT_FLOAT_EQ(log.calls[0].newSize.width, 380);
    EXPECT_EQ(innerLoaded, 1);
}

TEST(XamlLayoutTree, ChangesMadeByHandlersAreLaidOutInTheSameCall) {
    auto root = XRMake<IXRGrid>();
    auto added = XRMake<IXRRectangle>();
    bool addedLoaded = false;
    added->AddLoadedEventHandler([&](IXRDependencyObject*, XRRoutedEventArgs*) {
        addedLoaded = true;
        return S_OK;
    });
    // Root's Loaded comes once, so the rectangle is added once. It joins the tree after the layout
    // has begun, and its own Loaded and bounds show that the same call laid it out.
    root->AddLoadedEventHandler([&](IXRDependencyObject*, XRRoutedEventArgs*) {
        root->Children().Add(added.Get());
        return S_OK;
    });
    auto sized = XRMake<IXRRectangle>();
    sized->horizontalAlignment = XRHorizontalAlignment_Left;
    root->Children().Add(sized.Get());
    sized->AddLoadedEventHandler([&](IXRDependencyObject*, XRRoutedEventArgs*) {
        sized->SetWidth(70);
        return S_OK;
    });

    XamlLayoutTree(root.Get(), kScreen);
    EXPECT_TRUE(addedLoaded);
    EXPECT_FLOAT_EQ(added->bounds.width, 300);
    EXPECT_FLOAT_EQ(sized->bounds.width, 70);
    EXPECT_FALSE(XamlLayoutPending());
    EXPECT_TRUE(XamlVisualPending()) << "what was laid out is to be painted";
}

TEST(XamlLayoutTree, HandlersFeedingOnThemselvesStop) {
    auto root = XRMake<IXRGrid>();
    auto child = XRMake<IXRRectangle>();
    child->horizontalAlignment = XRHorizontalAlignment_Left;
    // Each call asks for one more than the size just reported, 10 then 11 then 12, so the sizes
    // never settle by themselves.
    child->width = 10;
    root->Children().Add(child.Get());
    int calls = 0;
    child->AddSizeChangedEventHandler([&](IXRDependencyObject*, XRSizeChangedEventArgs* args) {
        ++calls;
        child->SetWidth(args->newSize.width + 1);
        return S_OK;
    });
    XamlLayoutTree(root.Get(), kScreen);
    EXPECT_GE(calls, 2) << "laid out again after the change";
    EXPECT_LE(calls, 4) << "but not for ever";
    // The last handler call has set yet another width, but that must not leave a layout pending.
    EXPECT_FALSE(XamlLayoutPending());
}

}  // namespace
