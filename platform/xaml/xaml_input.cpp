// Touch input: the hit test, the routing of a touch through the tree, and
// what each kind of control does with the touches it gets.
#include "platform/xaml/xaml_input.h"
#include "platform/xaml/xaml_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/xaml/paint_text.h"
#include "platform/xaml/xaml_render.h"

namespace {

// The scroll viewer that a press inside it may turn into a drag, from the
// press to the release.
XRPtr<IXRScrollViewer> gArmedViewer;
// Whether the tree took the press of the touch under way: its moves and its
// release belong to it.
bool gPressTaken = false;
// The repeat button whose repeats are being timed; compared, never used.
const IXRRepeatButton* gTimedRepeat = nullptr;

bool IsAncestorOrSelf(const IXRUIElement* ancestor, const IXRUIElement* element) {
    for (const IXRUIElement* e = element; e; e = e->Parent())
        if (e == ancestor) return true;
    return false;
}

IXRUIElement* RootOf(IXRUIElement* element) {
    while (element->Parent()) element = element->Parent();
    return element;
}

// The element's render transform, undone: it turns the element about its
// RenderTransformOrigin (a fraction of its size); a transform's own centre
// counts from that origin.
bool InverseRenderTransform(const IXRUIElement* element, XRMatrix* inverse) {
    const XRRect& box = element->bounds;
    XRMatrix toOrigin;
    toOrigin.tx = -(box.x + element->renderTransformOrigin.x * box.width);
    toOrigin.ty = -(box.y + element->renderTransformOrigin.y * box.height);
    XRMatrix back;
    back.tx = -toOrigin.tx;
    back.ty = -toOrigin.ty;
    return toOrigin.Then(element->renderTransform->GetMatrix()).Then(back).Invert(inverse);
}

bool PaintsSomething(const IXRShape* shape) { return shape->fill || (shape->stroke && shape->strokeThickness > 0); }

bool InsideBorderFrame(const IXRBorder* border, XRPoint p) {
    const XRRect& box = border->bounds;
    const XRThickness& t = border->borderThickness;
    XRRect inner{box.x + t.left, box.y + t.top, box.width - t.left - t.right, box.height - t.top - t.bottom};
    return !inner.Contains(p.x, p.y);
}

// Whether a point inside the element's box hits the element itself.
bool HitsOwnBox(const IXRUIElement* element, XRPoint p) {
    if (auto* panel = dynamic_cast<const IXRPanel*>(element)) return static_cast<bool>(panel->background);
    if (auto* border = dynamic_cast<const IXRBorder*>(element)) {
        if (border->background) return true;
        return border->borderBrush && InsideBorderFrame(border, p);
    }
    if (dynamic_cast<const IXRButtonBase*>(element) || dynamic_cast<const IXRTextBox*>(element) ||
        dynamic_cast<const IXRRangeBase*>(element) || dynamic_cast<const IXRListBox*>(element) ||
        dynamic_cast<const IXRListBoxItem*>(element) || dynamic_cast<const IXRScrollViewer*>(element))
        return true;
    if (auto* control = dynamic_cast<const IXRControl*>(element)) return static_cast<bool>(control->background);
    if (auto* shape = dynamic_cast<const IXRShape*>(element)) return PaintsSomething(shape);
    return dynamic_cast<const IXRTextBlock*>(element) || dynamic_cast<const IXRImage*>(element);
}

bool ClipsChildren(const IXRUIElement* element) {
    return dynamic_cast<const IXRScrollViewer*>(element) || dynamic_cast<const IXRListBox*>(element);
}

// Children in the order they are painted, the last on top.
std::vector<IXRUIElement*> PaintingOrder(const IXRUIElement* element) {
    std::vector<IXRUIElement*> children;
    for (int i = 0; i < element->VisualChildCount(); ++i)
        if (IXRUIElement* child = element->VisualChild(i)) children.push_back(child);
    return children;
}

// p is in the coordinates of the element's layout before its own transform.
IXRUIElement* HitElement(IXRUIElement* element, XRPoint p) {
    if (element->visibility != XRVisibility_Visible || !element->isHitTestVisible) return nullptr;
    if (element->renderTransform) {
        XRMatrix inverse;
        if (!InverseRenderTransform(element, &inverse)) return nullptr;  // flattened to nothing
        p = inverse.Apply(p);
    }
    bool inside = element->bounds.Contains(p.x, p.y);
    if (auto* control = dynamic_cast<IXRControl*>(element); control && !control->isEnabled)
        return inside ? element : nullptr;
    if (inside || !ClipsChildren(element)) {
        std::vector<IXRUIElement*> children = PaintingOrder(element);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (IXRUIElement* hit = HitElement(*it, p)) return hit;
    }
    return inside && HitsOwnBox(element, p) ? element : nullptr;
}

IXRUIElement* InputTarget(IXRUIElement* hit) {
    IXRUIElement* e = hit;
    while (e && !e->AcceptsInput()) e = e->Parent();
    return e;
}

// The root and, when it has but one, its content (a user control's grid)
// lie under every touch: the instrument listens there to wake its
// backlight. Their listening says nothing of what the finger touched.
bool UnderEveryTouch(const IXRUIElement* element) {
    const IXRUIElement* parent = element->Parent();
    return parent == nullptr || (parent->Parent() == nullptr && parent->VisualChildCount() == 1);
}

// Whether an element of the route listens for this kind of touch.
template <typename Event>
bool Listens(const IXRUIElement* element, Event IXRUIElement::EventHandlers::*event) {
    const IXRUIElement::EventHandlers* events = element->EventsIfAny();
    return events && (events->*event).Count() > 0 && !UnderEveryTouch(element);
}

// The element and its parents, held while the event runs: a handler may
// take any of them out of the tree.
std::vector<XRPtr<IXRUIElement>> Route(IXRUIElement* start) {
    std::vector<XRPtr<IXRUIElement>> route;
    for (IXRUIElement* e = start; e; e = e->Parent()) route.emplace_back(e);
    return route;
}

// A scroll viewer that takes a drag over ends a press that a button inside
// it had begun, without a click.
void CancelPress(IXRUIElement* element) {
    if (auto* button = dynamic_cast<IXRButtonBase*>(element)) {
        button->isPressed = false;
        XamlInvalidateVisual(button);
    }
}

FontSpec FontOf(const IXRUIElement* element) {
    FontSpec font;
    font.family = EffectiveFontFamily(element);
    font.size = EffectiveFontSize(element);
    font.weight = EffectiveFontWeight(element);
    return font;
}

// The caret index nearest to screen x on the one line of a text box.
int CaretIndexAt(const IXRTextBox& box, float x) {
    FontSpec font = FontOf(&box);
    float left = box.bounds.x + box.borderThickness.left + box.padding.left;
    float right = box.bounds.x + box.bounds.width - box.borderThickness.right - box.padding.right;
    float textWidth = MeasureText(box.text, font).width;
    if (box.textAlignment == XRTextAlignment_Center) left += (right - left - textWidth) / 2;
    else if (box.textAlignment == XRTextAlignment_Right) left = right - textWidth;
    int best = 0;
    float bestDistance = INFINITY;
    for (size_t i = 0; i <= box.text.size(); ++i) {
        float edge = left + (i == 0 ? 0 : MeasureText(box.text.substr(0, i), font).width);
        float distance = std::fabs(edge - x);
        if (distance >= bestDistance) continue;
        bestDistance = distance;
        best = static_cast<int>(i);
    }
    return best;
}

// The slider's value where the thumb's centre would be nearest to p: the
// layout's rule, so that touches land where the thumb is painted.
float SliderValueAt(const IXRSlider& slider, XRPoint p) { return XamlSliderValueAt(&slider, p); }

bool ScrollsVertically(const IXRScrollViewer& viewer) {
    return viewer.verticalScrollBarVisibility != XRScrollBarVisibility_Disabled;
}
bool ScrollsHorizontally(const IXRScrollViewer& viewer) {
    return viewer.horizontalScrollBarVisibility != XRScrollBarVisibility_Disabled;
}

}  // namespace

// ---------------------------------------------------------------- hit test

IXRUIElement* XamlHitTest(IXRUIElement* root, XRPoint screenPoint) {
    return root ? HitElement(root, screenPoint) : nullptr;
}

bool XamlIsPointOver(IXRUIElement* element, XRPoint screenPoint) {
    if (!element) return false;
    IXRUIElement* hit = XamlHitTest(RootOf(element), screenPoint);
    return hit && IsAncestorOrSelf(element, hit);
}

// ------------------------------------------------------------------ routing

bool XamlRouteTouch(IXRUIElement* root, XamlTouchKind kind, XRPoint screenPoint) {
    if (!root) return false;
    if (kind == XamlTouchKind::Down) {
        gArmedViewer = nullptr;
        XRMouseButtonEventArgs args;
        args.position = screenPoint;
        bool listened = false;
        for (auto& e : Route(InputTarget(XamlHitTest(root, screenPoint)))) {
            // A list's item selects on the release: its press is taken, and
            // still goes on to the list's own listeners.
            listened = listened || Listens(e.Get(), &IXRUIElement::EventHandlers::mouseLeftButtonDown) ||
                       dynamic_cast<const IXRListBoxItem*>(e.Get()) != nullptr;
            e->OnPointerDown(&args);
        }
        gPressTaken = args.handled || listened || gArmedViewer;
        return gPressTaken;
    }
    IXRUIElement* captured = XamlCapturedElement();
    IXRUIElement* start = captured ? captured : InputTarget(XamlHitTest(root, screenPoint));
    if (kind == XamlTouchKind::Move) {
        XRMouseEventArgs args;
        args.position = screenPoint;
        bool listened = false;
        for (auto& e : Route(start)) {
            listened = listened || Listens(e.Get(), &IXRUIElement::EventHandlers::mouseMove);
            e->OnPointerMove(&args);
        }
        return gPressTaken || captured || listened || gArmedViewer;
    }
    XRMouseButtonEventArgs args;
    args.position = screenPoint;
    bool listened = false;
    for (auto& e : Route(start)) {
        listened = listened || Listens(e.Get(), &IXRUIElement::EventHandlers::mouseLeftButtonUp);
        e->OnPointerUp(&args);
    }
    // A lifted finger holds nothing, whoever forgot to let go.
    XamlSetCapturedElement(nullptr);
    gArmedViewer = nullptr;
    const bool taken = gPressTaken || captured || args.handled || listened;
    gPressTaken = false;
    return taken;
}

bool XamlInputTick(uint64_t nowMs) {
    auto* repeat = dynamic_cast<IXRRepeatButton*>(XamlCapturedElement());
    if (!repeat) {
        gTimedRepeat = nullptr;
        return false;
    }
    if (gTimedRepeat != repeat) {
        gTimedRepeat = repeat;
        repeat->nextRepeatMs = nowMs + static_cast<uint64_t>(std::max(repeat->delay, 0));
        return true;
    }
    if (nowMs < repeat->nextRepeatMs) return true;
    uint64_t interval = static_cast<uint64_t>(std::max(repeat->interval, 1));
    repeat->nextRepeatMs += interval;
    if (repeat->nextRepeatMs <= nowMs) repeat->nextRepeatMs = nowMs + interval;
    XRPtr<IXRRepeatButton> keep(repeat);
    if (repeat->isPressed) repeat->OnClick();
    return true;
}

// ------------------------------------------------------- element behaviour

void IXRUIElement::OnPointerDown(XRMouseButtonEventArgs* args) {
    if (!args->handled && events_) events_->mouseLeftButtonDown.Raise(this, args);
}
void IXRUIElement::OnPointerMove(XRMouseEventArgs* args) {
    if (events_) events_->mouseMove.Raise(this, args);
}
void IXRUIElement::OnPointerUp(XRMouseButtonEventArgs* args) {
    if (!args->handled && events_) events_->mouseLeftButtonUp.Raise(this, args);
}

// A press captures the touch; the button shows pressed while the touch is
// over it, and clicks when the touch lifts over it. A repeat button, and
// one of ClickMode Press, clicks at the press instead.
void IXRButtonBase::OnPointerDown(XRMouseButtonEventArgs* args) {
    if (args->handled) return;
    args->handled = true;
    bool captured = false;
    CaptureMouse(&captured);
    isPressed = true;
    XamlInvalidateVisual(this);
    if (clickMode == XRClickMode_Press || dynamic_cast<IXRRepeatButton*>(this)) {
        if (dynamic_cast<IXRRepeatButton*>(this)) gTimedRepeat = nullptr;
        OnClick();
    }
}

void IXRButtonBase::OnPointerMove(XRMouseEventArgs* args) {
    IXRUIElement::OnPointerMove(args);
    if (XamlCapturedElement() != this) return;
    bool over = XamlIsPointOver(this, args->position);
    if (over == isPressed) return;
    isPressed = over;
    XamlInvalidateVisual(this);
}

void IXRButtonBase::OnPointerUp(XRMouseButtonEventArgs* args) {
    if (args->handled) return;
    if (XamlCapturedElement() != this) {
        // Lifted over a button that was not pressed: no click.
        IXRUIElement::OnPointerUp(args);
        return;
    }
    args->handled = true;
    bool wasPressed = isPressed;
    isPressed = false;
    ReleaseMouseCapture();
    XamlInvalidateVisual(this);
    bool clicksOnRelease = clickMode != XRClickMode_Press && !dynamic_cast<IXRRepeatButton*>(this);
    if (clicksOnRelease && wasPressed && XamlIsPointOver(this, args->position)) OnClick();
}

// A touch focuses the box and puts the caret at the nearest character edge.
void IXRTextBox::OnPointerDown(XRMouseButtonEventArgs* args) {
    if (args->handled) return;
    args->handled = true;
    Focus();
    SetSelectionStart(CaretIndexAt(*this, args->position.x));
}

void IXRSlider::OnPointerDown(XRMouseButtonEventArgs* args) {
    if (args->handled) return;
    args->handled = true;
    bool captured = false;
    CaptureMouse(&captured);
    dragging = captured;
    SetValue(SliderValueAt(*this, args->position));
}

void IXRSlider::OnPointerMove(XRMouseEventArgs* args) {
    IXRUIElement::OnPointerMove(args);
    if (!dragging || XamlCapturedElement() != this) return;
    SetValue(SliderValueAt(*this, args->position));
}

void IXRSlider::OnPointerUp(XRMouseButtonEventArgs* args) {
    if (!dragging) {
        IXRUIElement::OnPointerUp(args);
        return;
    }
    dragging = false;
    ReleaseMouseCapture();
    args->handled = true;
}

// Lifting the touch over an item selects it in its list box.
void IXRListBoxItem::OnPointerUp(XRMouseButtonEventArgs* args) {
    if (args->handled) return;
    IXRUIElement::OnPointerUp(args);
    IXRListBox* list = nullptr;
    for (IXRUIElement* e = Parent(); e && !list; e = e->Parent()) list = dynamic_cast<IXRListBox*>(e);
    if (!list) return;
    XRPtr<IXRUIElementCollection> items;
    list->GetItems(&items);
    int index = -1;
    items->IndexOf(this, &index);
    if (index < 0) return;
    args->handled = true;
    list->SetSelectedIndex(index);
}

// Every press inside the viewer, handled by a child or not, may become a
// drag: the innermost viewer that scrolls takes it once the touch has gone
// kXamlScrollDragThreshold along a direction it scrolls, taking the touch
// from a button being pressed (which then does not click). A touch that a
// slider or another control holds is left to it.
void IXRScrollViewer::OnPointerDown(XRMouseButtonEventArgs* args) {
    if (!gArmedViewer && (ScrollsVertically(*this) || ScrollsHorizontally(*this))) {
        gArmedViewer = this;
        dragging = false;
        dragStart = args->position;
        dragStartOffset = {horizontalOffset, verticalOffset};
    }
    IXRUIElement::OnPointerDown(args);
}

void IXRScrollViewer::OnPointerMove(XRMouseEventArgs* args) {
    IXRUIElement::OnPointerMove(args);
    if (gArmedViewer.Get() != this) return;
    float dx = ScrollsHorizontally(*this) ? args->position.x - dragStart.x : 0;
    float dy = ScrollsVertically(*this) ? args->position.y - dragStart.y : 0;
    if (!dragging) {
        if (std::fabs(dx) < kXamlScrollDragThreshold && std::fabs(dy) < kXamlScrollDragThreshold) return;
        IXRUIElement* holder = XamlCapturedElement();
        if (holder && holder != this && !dynamic_cast<IXRButtonBase*>(holder)) {
            gArmedViewer = nullptr;
            return;
        }
        CancelPress(holder);
        XamlSetCapturedElement(nullptr);
        bool captured = false;
        CaptureMouse(&captured);
        dragging = true;
    }
    if (dy != 0) ScrollToVerticalOffset(dragStartOffset.y - dy);
    if (dx != 0) ScrollToHorizontalOffset(dragStartOffset.x - dx);
}

void IXRScrollViewer::OnPointerUp(XRMouseButtonEventArgs* args) {
    if (!dragging) {
        IXRUIElement::OnPointerUp(args);
        return;
    }
    dragging = false;
    ReleaseMouseCapture();
    args->handled = true;
}
