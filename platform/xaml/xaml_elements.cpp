// The element tree: counting, parents and children, names, properties set by
// code, and the state changes of the controls (check, group, value, focus).
#include "platform/xaml/xaml_elements.h"

#include <algorithm>
#include <atomic>
#include <concepts>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <mutex>
#include <utility>

#include "platform/screen/screen.h"
#include "platform/xaml/xaml_layout.h"

namespace {

// The marks a writeable bitmap's owner may set from its drawing thread.
std::atomic<bool> gLayoutPending{true};
// Both flags start true, so the first frame lays out and paints without anyone asking. A layout
// mark sets this one as well, since whatever moves must also be painted again.
std::atomic<bool> gVisualPending{true};

// Set by each mark until the next frame takes it; only the first mark after
// a frame reaches the loop. The marks' own flags are written before this is
// read, and the frame reads them after it takes it (both in the one order
// of sequentially consistent operations): a mark that finds it set is seen
// by the frame that takes it. The loop asked is the screen client's, the
// visual host's own window.
std::atomic<bool> gFrameAsked{false};

void AskForFrame() {
    // The plain read is the cheap way out once a frame is asked for. The exchange settles a race:
    // of two threads that both read false, the one that gets false back requests the frame and the
    // other leaves.
    if (gFrameAsked.load() || gFrameAsked.exchange(true)) return;
    ScreenRequestFrame();
}

// Touches only atomics and the frame request, so a drawing thread may come through here by way of
// IXRWriteableBitmap::Invalidate. The lists of changed elements further down have no lock and must
// not be touched from that thread.
void MarkPending(bool layout) {
    if (layout) gLayoutPending = true;
    gVisualPending = true;
    AskForFrame();
}
// Holds no reference. ForgetElement clears it when the element is destroyed; leaving the tree,
// collapsing or disabling an ancestor or the element itself also ends the capture.
IXRUIElement* gCaptured = nullptr;
// Holds no reference either; SetParent(nullptr) above the box, or the box's destruction, clears
// it.
IXRTextBox* gFocused = nullptr;

// Forgets an element that is going away: the capture, the focus, the noted
// changes.
void ForgetElement(IXRUIElement* element);

// Walks up from element, so an element counts as its own ancestor and a null element gives false.
// It serves two ends: refusing an insertion that would close a loop in the tree, and finding
// whether the captured or focused element lies inside a subtree.
bool IsAncestorOrSelf(const IXRUIElement* ancestor, const IXRUIElement* element) {
    for (const IXRUIElement* e = element; e; e = e->Parent())
        if (e == ancestor) return true;
    return false;
}

// A brush set again is no change, as a value set again (Store).
HRESULT StoreBrush(const IXRDependencyObject* owner, XRPtr<IXRBrush>& field, IXRBrush* value) {
    if (field.Get() == value) return S_OK;
    field = value;
    XamlInvalidateVisual(owner);
    return S_OK;
}

// The caller receives a reference of its own and must release it. A property that holds nothing
// gives null with S_OK, so callers have to test the pointer as well as the result.
template <class T>
HRESULT HandOut(const XRPtr<T>& held, T** out) {
    if (!out) return E_POINTER;
    *out = held.Get();
    if (*out) (*out)->AddRef();
    return S_OK;
}

template <class T>
HRESULT Read(const T& field, T* out) {
    if (!out) return E_POINTER;
    *out = field;
    return S_OK;
}

// Setting a value a property already holds changes nothing on the screen: it
// marks nothing to lay out or paint. Pages write their whole state on every
// refresh, and one shared brush set to its own colour repainted the screen.
template <class T>
HRESULT Store(const IXRDependencyObject* owner, T& field, const T& value, bool layout) {
    // Types without an equality operator are stored and marked each time. A float NaN does not
    // equal itself, so storing NaN over NaN also counts as a change.
    if constexpr (std::equality_comparable<T>)
        if (field == value) return S_OK;
    field = value;
    if (layout) XamlInvalidateLayout(owner);
    else XamlInvalidateVisual(owner);
    return S_OK;
}

// Declared ahead because the element overload of Store below needs it, while its body has to wait
// for the public invalidate functions.
void InvalidateElement(const IXRUIElement* changed, bool layout);

// The same for an element's own property: the owner is known to be an
// element, so the change is noted without asking its type (a page's markup
// sets thousands of these as it is built).
template <class T>
HRESULT Store(const IXRUIElement* owner, T& field, const T& value, bool layout) {
    // Overload choice brings elements here: for a class derived from IXRUIElement, that base is
    // the closer match than IXRDependencyObject. Brushes, transforms and row or column definitions
    // take the overload above and go through NoteChange.
    if constexpr (std::equality_comparable<T>)
        if (field == value) return S_OK;
    field = value;
    InvalidateElement(owner, layout);
    return S_OK;
}

// The elements named by changes since the last paint; each is taken out
// again when it is destroyed.
// Elements that other files keep in statics are released at exit, in an
// order the link decides: the lists they leave are never destroyed.
std::vector<IXRUIElement*>& gChangedElements = *new std::vector<IXRUIElement*>;
// True means the whole screen is due, and then the list of changed elements is not kept up. It
// starts true because nothing has been painted yet.
std::atomic<bool> gEverythingChanged{true};
// Counts layout changes that cannot be pinned to an element, such as a new row height or an added
// polyline point. No dirty marks lead to those, so whoever reuses an earlier layout has to compare
// this number instead.
std::atomic<uint32_t> gLayoutGeneration{1};

// Where removed children were painted last, for the next paint.
std::vector<XRRect>& gRemovedExtents = *new std::vector<XRRect>;

// Every writeable bitmap alive: a paint looks for those invalidated since.
std::mutex gBitmapsLock;
// Plain pointers without references: the constructor enters a bitmap and the destructor takes it
// out, both under gBitmapsLock, because bitmaps are also handled by drawing threads.
std::vector<IXRWriteableBitmap*>& gBitmaps = *new std::vector<IXRWriteableBitmap*>;

// Two kinds of mark: the element itself must be laid out again, while its ancestors only learn
// that something below them must be. For a text in a border in a grid, the text gets selfDirty and
// the border and the grid get pathDirty.
void MarkLayoutDirty(IXRUIElement* element) {
    element->layoutRecord.selfDirty = true;
    // Up to the root every time: an arrange that was skipped may have left
    // a mark below a clean parent.
    for (IXRUIElement* e = element->Parent(); e; e = e->Parent()) e->layoutRecord.pathDirty = true;
}

// Past this many changed elements the next paint repaints everything. The
// list is also bounded where nothing paints (no screen, or none asked for):
// it grew with every text a page refreshed, and each element destroyed then
// searched all of it, a page switch taking minutes.
constexpr size_t kChangedElementsLimit = 2048;

// Keeps the rule that paintRecord.changed is true exactly while the element is in
// gChangedElements. The flag prevents double entries without a search, and lets ForgetElement skip
// the list for elements that are not in it.
void MarkPaintChanged(IXRUIElement* element) {
    XamlMarkPaintTouched(element);
    if (element->paintRecord.changed || gEverythingChanged) return;
    // With 2048 elements listed, the next new one empties the list and turns to a full repaint.
    // The flags must be reset along with it: an element left flagged but unlisted would return
    // early above after the next paint, and its later changes would be lost.
    if (gChangedElements.size() >= kChangedElementsLimit) {
        for (IXRUIElement* listed : gChangedElements) listed->paintRecord.changed = false;
        gChangedElements.clear();
        gEverythingChanged = true;
        return;
    }
    element->paintRecord.changed = true;
    gChangedElements.push_back(element);
}

void NoteElementChange(IXRUIElement* element, bool layout) {
    if (layout) MarkLayoutDirty(element);
    MarkPaintChanged(element);
}

// Objects other than elements do not know who uses them, so a change to one, or to null, makes the
// whole screen due. An element is marked by itself together with its path to the root.
void NoteChange(const IXRDependencyObject* changed, bool layout) {
    IXRUIElement* element = changed ? changed->AsElement() : nullptr;
    if (!element) {
        const auto* brush = dynamic_cast<const IXRBrush*>(changed);
        // A brush not marked as painted has no pixels on the screen to replace, so its change does
        // not force a full repaint. The caller still sets the pending flag.
        if (brush && !brush->painted && !layout) return;
        gEverythingChanged = true;
        if (layout) ++gLayoutGeneration;
        return;
    }
    NoteElementChange(element, layout);
}

// A child joined or left its owner's children: the owner is laid out
// again; the screen changes where the child is painted from now on or
// where it was painted last, not over the owner's whole box.
void NoteChildChange(IXRUIElement* owner, IXRUIElement* child, bool removed) {
    // A collection that has lost its owner, or never had one, has no place in the tree to mark, so
    // the change is noted as one that concerns everything.
    if (!owner) {
        XamlInvalidateLayout();
        return;
    }
    MarkLayoutDirty(owner);
    MarkPending(true);
    if (!removed) {
        MarkPaintChanged(child);
        return;
    }
    // The area the child leaves is noted now, because after the removal no element in the tree
    // stands for it. Clearing painted keeps it from being noted twice: a child removed, added and
    // removed again before the next paint leaves one rectangle.
    if (child->paintRecord.painted) gRemovedExtents.push_back(child->paintRecord.tree);
    child->paintRecord.painted = false;
}

}  // namespace

void XamlInvalidateLayout() { XamlInvalidateLayout(nullptr); }
void XamlInvalidateVisual() { XamlInvalidateVisual(nullptr); }
// The change is recorded before the frame is asked for, so the frame that answers finds it in the
// lists.
void XamlInvalidateLayout(const IXRDependencyObject* changed) {
    NoteChange(changed, true);
    MarkPending(true);
}
void XamlInvalidateVisual(const IXRDependencyObject* changed) {
    NoteChange(changed, false);
    MarkPending(false);
}

namespace {

// XamlInvalidateLayout or XamlInvalidateVisual of an element.
void InvalidateElement(const IXRUIElement* changed, bool layout) {
    if (!changed) {
        if (layout) XamlInvalidateLayout(nullptr);
        else XamlInvalidateVisual(nullptr);
        return;
    }
    NoteElementChange(const_cast<IXRUIElement*>(changed), layout);
    MarkPending(layout);
}

}  // namespace
bool XamlLayoutPending() { return gLayoutPending; }
bool XamlVisualPending() { return gVisualPending; }
void XamlClearPending() {
    gLayoutPending = false;
    gVisualPending = false;
}
// Asks for a paint without naming a changed element; the lists and the full-repaint flag stay as
// they are.
void XamlMarkPaintPending() { MarkPending(false); }
void XamlTakeFrameAsk() { gFrameAsked = false; }
const std::vector<IXRUIElement*>& XamlChangedElements() { return gChangedElements; }
bool XamlEverythingChanged() { return gEverythingChanged; }
// Meant for after a paint has used the list. The flags go first, while the list still names the
// elements, so that each can be listed again at its next change.
void XamlForgetChanges() {
    for (IXRUIElement* element : gChangedElements) element->paintRecord.changed = false;
    gChangedElements.clear();
    gEverythingChanged = false;
}
void XamlMarkPaintTouched(IXRUIElement* element) {
    // Up to the root every time, as the layout's marks.
    for (IXRUIElement* e = element; e; e = e->Parent()) e->paintRecord.touched = true;
}
// Hands the rectangles over and leaves an empty list, so a removed area is reported to one paint.
std::vector<XRRect> XamlTakeRemovedExtents() { return std::exchange(gRemovedExtents, {}); }
uint32_t XamlLayoutGeneration() { return gLayoutGeneration; }
void XamlBumpLayoutGeneration() { ++gLayoutGeneration; }

IXRUIElement* XamlCapturedElement() { return gCaptured; }
void XamlSetCapturedElement(IXRUIElement* element) { gCaptured = element; }
IXRTextBox* XamlFocusedTextBox() { return gFocused; }

// ---------------------------------------------------------------- base

IXRDependencyObject::~IXRDependencyObject() = default;

uint32_t IXRDependencyObject::AddRef() { return ++refs_; }

// The count is copied before the delete because refs_ is gone with the object; the return value
// must not be read from the member afterwards.
uint32_t IXRDependencyObject::Release() {
    uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

// The base offers no interface. Clearing the output first means a caller that ignores the result
// finds null and not a stale pointer.
HRESULT IXRDependencyObject::QueryInterface(const XRGuid&, void** out) {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT IXRDependencyObject::AddContentObject(IXRDependencyObject*) { return E_NOTIMPL; }

// Assigning a fresh value frees the string and lets go of the held object's reference. The value
// can be used again afterwards, and freeing it twice does no harm.
void FreeXRValue(XRValue* value) {
    if (!value) return;
    *value = XRValue{};
}

// Subtracts the element's laid-out corner: a touch at (120, 80) on an element at (100, 50) gives
// (20, 30). Render transforms are not undone, and null returns the position as it is held.
XRPoint XRMouseEventArgs::GetPosition(IXRUIElement* relativeTo) const {
    if (!relativeTo) return position;
    return {position.x - relativeTo->bounds.x, position.y - relativeTo->bounds.y};
}

// ---------------------------------------------------------------- brushes

HRESULT IXRBrush::GetOpacity(float* value) const { return Read(opacity, value); }
// The clamp comes before the comparison in Store, so setting 1.5 on a fully opaque brush counts as
// no change.
HRESULT IXRBrush::SetOpacity(float value) { return Store(this, opacity, std::clamp(value, 0.0f, 1.0f), false); }
HRESULT IXRSolidColorBrush::GetColor(XRColor* value) const { return Read(color, value); }
HRESULT IXRSolidColorBrush::SetColor(XRColor value) { return Store(this, color, value, false); }

// Accepts gradient stops only and holds a reference to each. The invalidation names no object, so
// it repaints everything, whether or not this brush has been painted.
HRESULT IXRLinearGradientBrush::AddContentObject(IXRDependencyObject* child) {
    auto* stop = dynamic_cast<IXRGradientStop*>(child);
    if (!stop) return E_INVALIDARG;
    stops.push_back(XRPtr<IXRGradientStop>(stop));
    XamlInvalidateVisual();
    return S_OK;
}

// -------------------------------------------------------------- transforms

bool XRMatrix::Invert(XRMatrix* out) const {
    // The determinant is the factor by which areas grow. A scale of 0 on one axis makes it 0; then
    // there is no way back from screen to element, false is returned and *out stays untouched.
    double det = a * d - b * c;
    if (std::fabs(det) < 1e-12) return false;
    XRMatrix m;
    m.a = d / det;
    m.b = -b / det;
    m.c = -c / det;
    m.d = a / det;
    // The translation is taken back through the already inverted linear part. For x' = 2x + 10,
    // m.a is 0.5 and m.tx is -5, so 20 leads back to 5.
    m.tx = -(m.a * tx + m.c * ty);
    m.ty = -(m.b * tx + m.d * ty);
    *out = m;
    return true;
}

// The result applies this matrix first and n second, and the order matters. Scaling by 2 and then
// moving by 10 takes 3 to 16; moving by 10 and then scaling by 2 takes 3 to 26.
XRMatrix XRMatrix::Then(const XRMatrix& n) const {
    XRMatrix m;
    m.a = n.a * a + n.c * b;
    m.b = n.b * a + n.d * b;
    m.c = n.a * c + n.c * d;
    m.d = n.b * c + n.d * d;
    m.tx = n.a * tx + n.c * ty + n.tx;
    m.ty = n.b * tx + n.d * ty + n.ty;
    return m;
}

HRESULT IXRRotateTransform::GetAngle(float* value) const { return Read(angle, value); }
HRESULT IXRRotateTransform::SetAngle(float value) { return Store(this, angle, value, false); }
HRESULT IXRRotateTransform::SetCenterX(float value) { return Store(this, centerX, value, false); }
HRESULT IXRRotateTransform::SetCenterY(float value) { return Store(this, centerY, value, false); }

// The angle is in degrees. The translation keeps the centre in place: for 90 degrees about (10, 0)
// it is (10, -10), so (10, 0) stays where it is and (20, 0) goes to (10, 10), which is clockwise
// with y pointing down.
XRMatrix IXRRotateTransform::GetMatrix() const {
    double r = angle * M_PI / 180.0;
    double cs = std::cos(r), sn = std::sin(r);
    XRMatrix m;
    m.a = cs;
    m.b = sn;
    m.c = -sn;
    m.d = cs;
    m.tx = centerX - cs * centerX + sn * centerY;
    m.ty = centerY - sn * centerX - cs * centerY;
    return m;
}

// The offset holds the centre still: with scaleX 2 and centerX 10 the translation is -10, so 10
// maps to 10 and 15 maps to 20.
XRMatrix IXRScaleTransform::GetMatrix() const {
    XRMatrix m;
    m.a = scaleX;
    m.d = scaleY;
    m.tx = centerX - scaleX * centerX;
    m.ty = centerY - scaleY * centerY;
    return m;
}

XRMatrix IXRTranslateTransform::GetMatrix() const {
    XRMatrix m;
    m.tx = x;
    m.ty = y;
    return m;
}

// ------------------------------------------------------------- collections

HRESULT IXRPointCollection::Add(const XRPoint* point) {
    if (!point) return E_POINTER;
    points.push_back(*point);
    // The collection does not know which polylines use it, so the change cannot be tied to an
    // element and the layout generation moves on instead.
    XamlInvalidateLayout();
    return S_OK;
}
HRESULT IXRPointCollection::Clear() {
    points.clear();
    XamlInvalidateLayout();
    return S_OK;
}
HRESULT IXRPointCollection::GetCount(int* count) const {
    if (!count) return E_POINTER;
    *count = static_cast<int>(points.size());
    return S_OK;
}
HRESULT IXRPointCollection::GetItem(int index, XRPoint* point) const {
    if (!point) return E_POINTER;
    if (index < 0 || index >= static_cast<int>(points.size())) return E_INVALIDARG;
    *point = points[index];
    return S_OK;
}

HRESULT IXRDoubleCollection::Add(float value) {
    values.push_back(value);
    XamlInvalidateVisual();
    return S_OK;
}
HRESULT IXRDoubleCollection::Clear() {
    values.clear();
    XamlInvalidateVisual();
    return S_OK;
}
HRESULT IXRDoubleCollection::GetCount(int* count) const {
    if (!count) return E_POINTER;
    *count = static_cast<int>(values.size());
    return S_OK;
}
HRESULT IXRDoubleCollection::GetItem(int index, float* value) const {
    if (!value) return E_POINTER;
    if (index < 0 || index >= static_cast<int>(values.size())) return E_INVALIDARG;
    *value = values[index];
    return S_OK;
}

IXRUIElementCollection::~IXRUIElementCollection() { DetachOwner(); }

// The collection can outlive its panel or list box, since GetChildren and GetItems hand out
// references to it. Children must not keep a parent pointer to the dead owner, and with owner_
// null later additions set no parent.
void IXRUIElementCollection::DetachOwner() {
    if (!owner_) return;
    for (auto& item : items_)
        if (item->Parent() == owner_) item->SetParent(nullptr);
    owner_ = nullptr;
}

HRESULT IXRUIElementCollection::Add(IXRUIElement* element, int* index) {
    HRESULT hr = Insert(Count(), element);
    if (SUCCEEDED(hr) && index) *index = Count() - 1;
    return hr;
}

// The checks come before any change, so a refused insertion leaves the collection as it was. Index
// Count() is allowed and appends.
HRESULT IXRUIElementCollection::Insert(int index, IXRUIElement* element) {
    if (!element) return E_INVALIDARG;
    if (index < 0 || index > Count()) return E_INVALIDARG;
    if (element->Parent()) return E_INVALIDARG;  // already placed elsewhere
    // Placing an element inside its own subtree would close a loop, and the many walks up the
    // parents would never end.
    if (owner_ && IsAncestorOrSelf(element, owner_)) return E_INVALIDARG;
    // Room for a panel's few children at the first: each doubling of an
    // empty list was a block made and one freed, thousands in a page's build
    // and all of them small freed blocks the allocator sorts out later.
    if (items_.capacity() == 0) items_.reserve(8);
    items_.insert(items_.begin() + index, XRPtr<IXRUIElement>(element));
    // The parent is set before the change is noted: the paint mark walks from the child up to the
    // root and would stop at the child without it.
    if (owner_) element->SetParent(owner_);
    NoteChildChange(owner_, element, false);
    return S_OK;
}

// The children move to a local list first, so the collection is already empty while they are
// detached, and each stays alive until its last painted area has been noted.
HRESULT IXRUIElementCollection::Clear() {
    auto old = std::move(items_);
    items_.clear();
    for (auto& item : old) {
        if (owner_ && item->Parent() == owner_) item->SetParent(nullptr);
        NoteChildChange(owner_, item.Get(), true);
    }
    // With no children there was nothing in the loop to mark the owner, so clearing an empty
    // collection marks it here.
    if (old.empty()) XamlInvalidateLayout(owner_);
    return S_OK;
}

HRESULT IXRUIElementCollection::GetCount(int* count) const {
    if (!count) return E_POINTER;
    *count = Count();
    return S_OK;
}

// Does no range check: the caller keeps index between 0 and Count() - 1. GetItem is the checked
// way and adds a reference; this one adds none.
IXRDependencyObject* IXRUIElementCollection::ItemObject(int index) const { return items_[index].Get(); }

HRESULT IXRUIElementCollection::GetItem(int index, IXRDependencyObject** item) const {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (index < 0 || index >= Count()) return E_INVALIDARG;
    *item = items_[index].Get();
    (*item)->AddRef();
    return S_OK;
}

// Not finding the element is no error: the result is S_OK with -1, which Remove turns into
// E_INVALIDARG.
HRESULT IXRUIElementCollection::IndexOf(IXRDependencyObject* element, int* index) const {
    if (!index) return E_POINTER;
    *index = -1;
    for (int i = 0; i < Count(); ++i) {
        if (static_cast<IXRDependencyObject*>(items_[i].Get()) != element) continue;
        *index = i;
        break;
    }
    return S_OK;
}

HRESULT IXRUIElementCollection::RemoveAt(int index) {
    if (index < 0 || index >= Count()) return E_INVALIDARG;
    // This reference keeps the child alive past the erase, which may drop the last other one;
    // detaching it and noting its painted area still need the object.
    XRPtr<IXRUIElement> removed = items_[index];
    items_.erase(items_.begin() + index);
    if (owner_ && removed->Parent() == owner_) removed->SetParent(nullptr);
    NoteChildChange(owner_, removed.Get(), true);
    return S_OK;
}

HRESULT IXRUIElementCollection::Remove(IXRUIElement* element) {
    int index = -1;
    IndexOf(element, &index);
    if (index < 0) return E_INVALIDARG;
    return RemoveAt(index);
}

HRESULT IXRRowDefinition::GetHeight(XRGridLength* value) const { return Read(height, value); }
HRESULT IXRRowDefinition::SetHeight(const XRGridLength* value) {
    if (!value) return E_POINTER;
    // A definition is not an element and has no parent to mark, so a new height moves the layout
    // generation on and repaints everything. The same goes for column widths.
    return Store(this, height, *value, true);
}
HRESULT IXRRowDefinition::GetActualHeight(float* value) const { return Read(actualHeight, value); }
HRESULT IXRColumnDefinition::GetWidth(XRGridLength* value) const { return Read(width, value); }
HRESULT IXRColumnDefinition::SetWidth(const XRGridLength* value) {
    if (!value) return E_POINTER;
    return Store(this, width, *value, true);
}
HRESULT IXRColumnDefinition::GetActualWidth(float* value) const { return Read(actualWidth, value); }

// ---------------------------------------------------------------- elements

namespace {
// Runs from the element's destructor and clears the uncounted pointers to it that this part keeps:
// capture, focus and the change list. The changed flag spares the list search for elements that
// are not in it.
void ForgetElement(IXRUIElement* element) {
    if (gCaptured == element) gCaptured = nullptr;
    if (gFocused == element) gFocused = nullptr;
    if (element->paintRecord.changed)
        gChangedElements.erase(std::remove(gChangedElements.begin(), gChangedElements.end(), element),
                               gChangedElements.end());
}
}  // namespace

IXRUIElement::~IXRUIElement() { ForgetElement(this); }

// The parent pointer is not counted, so an owner must reset it before it goes away. Capture and
// focus end only when the parent becomes null; the insertion paths refuse an element that still
// sits elsewhere, so a move passes through null.
void IXRUIElement::SetParent(IXRUIElement* parent) {
    if (!parent) {
        // Leaving the tree ends a capture or a focus inside the subtree.
        if (gCaptured && IsAncestorOrSelf(this, gCaptured)) gCaptured = nullptr;
        if (gFocused && IsAncestorOrSelf(this, gFocused)) gFocused = nullptr;
    }
    parent_ = parent;
}

// Called first in the destructors of elements that hold children. When this element is the last
// holder of its name scope, emptying the map at once spares each named descendant a lookup and
// erase as it is destroyed. A scope that others still hold is left alone.
void IXRUIElement::EndOwnNameScope() {
    if (nameScope_ && nameScope_.use_count() == 1) nameScope_->names.clear();
}

// The nearest scope going up wins, so names inside a nested scope are looked up there and not in
// the outer one.
std::shared_ptr<XRNameScope> IXRUIElement::NameScope() const {
    for (const IXRUIElement* e = this; e; e = e->Parent())
        if (e->nameScope_) return e->nameScope_;
    return nullptr;
}

// Looks at the visibility of the element and its ancestors and nothing else: an element that was
// never placed in a host's tree can also count as visible.
bool IXRUIElement::IsVisibleInTree() const {
    for (const IXRUIElement* e = this; e; e = e->Parent())
        if (e->visibility != XRVisibility_Visible) return false;
    return true;
}

HRESULT IXRUIElement::GetParent(IXRDependencyObject** parent) const {
    if (!parent) return E_POINTER;
    *parent = parent_;
    if (parent_) parent_->AddRef();
    return S_OK;
}

HRESULT IXRUIElement::GetVisibility(XRVisibility* value) const { return Read(visibility, value); }
HRESULT IXRUIElement::SetVisibility(XRVisibility value) {
    if (value != XRVisibility_Visible && value != XRVisibility_Collapsed) return E_INVALIDARG;
    // A touch captured inside the part that disappears would otherwise keep going to an element
    // nobody can see.
    if (value == XRVisibility_Collapsed && gCaptured && IsAncestorOrSelf(this, gCaptured)) gCaptured = nullptr;
    return Store(this, visibility, value, true);
}
HRESULT IXRUIElement::GetOpacity(float* value) const { return Read(opacity, value); }
HRESULT IXRUIElement::SetOpacity(float value) { return Store(this, opacity, std::clamp(value, 0.0f, 1.0f), false); }
HRESULT IXRUIElement::GetIsHitTestVisible(bool* value) const { return Read(isHitTestVisible, value); }
HRESULT IXRUIElement::SetIsHitTestVisible(bool value) { return Store(this, isHitTestVisible, value, false); }
HRESULT IXRUIElement::GetRenderTransform(IXRTransform** value) const { return HandOut(renderTransform, value); }
HRESULT IXRUIElement::SetRenderTransform(IXRTransform* value) {
    renderTransform = value;
    XamlInvalidateVisual(this);
    return S_OK;
}
HRESULT IXRUIElement::SetRenderTransformOrigin(const XRPoint* value) {
    if (!value) return E_POINTER;
    return Store(this, renderTransformOrigin, *value, false);
}

// The handler lists are made at first use, so an element nobody listens to carries none. Code that
// raises events asks EventsIfAny first to avoid making them for nothing.
IXRUIElement::EventHandlers& IXRUIElement::Events() {
    if (!events_) events_ = std::make_unique<EventHandlers>();
    return *events_;
}

// The outcome is in *captured, not in the result, which is S_OK either way. One element holds the
// capture at a time: a second one is refused until it is released, while the holder may ask again.
HRESULT IXRUIElement::CaptureMouse(bool* captured) {
    bool ok = IsVisibleInTree() && (gCaptured == nullptr || gCaptured == this);
    if (ok) gCaptured = this;
    if (captured) *captured = ok;
    return S_OK;
}

HRESULT IXRUIElement::ReleaseMouseCapture() {
    if (gCaptured == this) gCaptured = nullptr;
    return S_OK;
}

// Each pair adds a handler and removes it by its token. The token pointer may be null, but the
// handler can then not be removed by its caller. An empty handler and an unknown token give
// E_INVALIDARG.
#define QES_EVENT_PAIR(Class, Name, field, Args)                                              \
    HRESULT Class::Add##Name##EventHandler(XREvent<Args>::Handler handler, int* token) {      \
        if (!handler) return E_INVALIDARG;                                                    \
        int t = field.Add(std::move(handler));                                                \
        if (token) *token = t;                                                                \
        return S_OK;                                                                          \
    }                                                                                         \
    HRESULT Class::Remove##Name##EventHandler(int token) { return field.Remove(token) ? S_OK : E_INVALIDARG; }

// Pairs on the general element classes reach their lists through Events(), which makes the block
// when needed; those of the controls name members of the control itself.
QES_EVENT_PAIR(IXRUIElement, MouseLeftButtonDown, Events().mouseLeftButtonDown, XRMouseButtonEventArgs)
QES_EVENT_PAIR(IXRUIElement, MouseLeftButtonUp, Events().mouseLeftButtonUp, XRMouseButtonEventArgs)
QES_EVENT_PAIR(IXRUIElement, MouseMove, Events().mouseMove, XRMouseEventArgs)
QES_EVENT_PAIR(IXRFrameworkElement, Loaded, Events().loaded, XRRoutedEventArgs)
QES_EVENT_PAIR(IXRFrameworkElement, SizeChanged, Events().sizeChanged, XRSizeChangedEventArgs)
QES_EVENT_PAIR(IXRControl, IsEnabledChanged, isEnabledChanged, XRBoolChangedEventArgs)
QES_EVENT_PAIR(IXRButtonBase, Click, click, XRRoutedEventArgs)
QES_EVENT_PAIR(IXRToggleButton, Checked, checkedEvent, XRRoutedEventArgs)
QES_EVENT_PAIR(IXRToggleButton, Unchecked, uncheckedEvent, XRRoutedEventArgs)
QES_EVENT_PAIR(IXRRangeBase, ValueChanged, valueChanged, XRValueChangedEventArgs)
QES_EVENT_PAIR(IXRListBox, SelectionChanged, selectionChanged, XRSelectionChangedEventArgs)
#undef QES_EVENT_PAIR

IXRFrameworkElement::~IXRFrameworkElement() {
    // Most elements have no name: they take no lock of a scope.
    if (name_.empty()) return;
    // The scope is held weakly, because it may have gone before the element. The entry is erased
    // only while it still points to this element, since the name may by now belong to another one.
    std::shared_ptr<XRNameScope> scope = registeredIn.lock();
    if (scope && !scope->names.empty()) {
        auto it = scope->names.find(name_);
        if (it != scope->names.end() && it->second == this) scope->names.erase(it);
    }
}

HRESULT IXRFrameworkElement::GetName(std::string* name) const { return Read(name_, name); }

HRESULT IXRFrameworkElement::SetName(const char* name) {
    if (!name) return E_INVALIDARG;
    name_ = name;
    return S_OK;
}

// Gives E_FAIL both when no scope is found up the tree and when the name is unknown. The scope
// holds plain pointers, so the reference added here is what keeps the element alive for the
// caller.
HRESULT IXRFrameworkElement::FindName(const char* name, IXRDependencyObject** found) const {
    if (!found) return E_POINTER;
    *found = nullptr;
    if (!name) return E_INVALIDARG;
    std::shared_ptr<XRNameScope> scope = NameScope();
    if (!scope) return E_FAIL;
    auto it = scope->names.find(std::string_view(name));
    if (it == scope->names.end()) return E_FAIL;
    *found = it->second;
    (*found)->AddRef();
    return S_OK;
}

HRESULT IXRFrameworkElement::GetWidth(float* value) const { return Read(width, value); }
HRESULT IXRFrameworkElement::SetWidth(float value) { return Store(this, width, value, true); }
HRESULT IXRFrameworkElement::GetHeight(float* value) const { return Read(height, value); }
HRESULT IXRFrameworkElement::SetHeight(float value) { return Store(this, height, value, true); }
// Comes from the last layout: after SetWidth it keeps the old figure until the next layout has
// run.
HRESULT IXRFrameworkElement::GetActualWidth(float* value) const { return Read(bounds.width, value); }
HRESULT IXRFrameworkElement::GetActualHeight(float* value) const { return Read(bounds.height, value); }
HRESULT IXRFrameworkElement::GetMargin(XRThickness* value) const { return Read(margin, value); }
HRESULT IXRFrameworkElement::SetMargin(const XRThickness* value) {
    if (!value) return E_POINTER;
    return Store(this, margin, *value, true);
}
HRESULT IXRFrameworkElement::GetHorizontalAlignment(XRHorizontalAlignment* value) const {
    return Read(horizontalAlignment, value);
}
HRESULT IXRFrameworkElement::SetHorizontalAlignment(XRHorizontalAlignment value) {
    return Store(this, horizontalAlignment, value, true);
}
HRESULT IXRFrameworkElement::GetVerticalAlignment(XRVerticalAlignment* value) const {
    return Read(verticalAlignment, value);
}
HRESULT IXRFrameworkElement::SetVerticalAlignment(XRVerticalAlignment value) {
    return Store(this, verticalAlignment, value, true);
}
HRESULT IXRFrameworkElement::GetTag(std::u16string* value) const { return Read(tag.Text(), value); }
HRESULT IXRFrameworkElement::SetTag(const char16_t* value) {
    tag = value ? value : u"";
    return S_OK;
}

namespace {
// The order is that of XRAttachedProperty, because the position found here is cast to it. The
// integer properties come first and Canvas.Left and Canvas.Top last; the comparisons with
// XRAttached_CanvasLeft depend on that split.
const char* const kAttachedPropertyNames[] = {"Grid.Row",      "Grid.Column", "Grid.RowSpan", "Grid.ColumnSpan",
                                              "Canvas.ZIndex", "Canvas.Left", "Canvas.Top"};
bool FindAttachedProperty(const char* name, XRAttachedProperty* property) {
    if (!name) return false;
    for (uint8_t i = 0; i < std::size(kAttachedPropertyNames); ++i) {
        if (std::strcmp(name, kAttachedPropertyNames[i])) continue;
        *property = static_cast<XRAttachedProperty>(i);
        return true;
    }
    return false;
}
bool IsIntegerAttachedProperty(const char* name) {
    XRAttachedProperty property{};
    return FindAttachedProperty(name, &property) && property < XRAttached_CanvasLeft;
}
}  // namespace

const char* XRAttachedPropertyName(XRAttachedProperty property) { return kAttachedPropertyNames[property]; }

HRESULT IXRFrameworkElement::SetAttachedProperty(const char* name, int value) {
    XRAttachedProperty property{};
    return FindAttachedProperty(name, &property) ? SetAttachedProperty(property, value) : E_INVALIDARG;
}

HRESULT IXRFrameworkElement::SetAttachedProperty(const char* name, float value) {
    XRAttachedProperty property{};
    return FindAttachedProperty(name, &property) ? SetAttachedProperty(property, value) : E_INVALIDARG;
}

namespace {

// The integer attached properties in their order, each no less than its least.
struct AttachedInt {
    int IXRFrameworkElement::*field;
    int least;
};
// Indexed by the property, so the rows must keep the enumeration's order. A value below the least
// is raised to it: Grid.RowSpan 0 becomes 1 and Grid.Row -2 becomes 0, while Canvas.ZIndex takes
// any integer.
const AttachedInt kAttachedInts[] = {
    {&IXRFrameworkElement::gridRow, 0},
    {&IXRFrameworkElement::gridColumn, 0},
    {&IXRFrameworkElement::gridRowSpan, 1},
    {&IXRFrameworkElement::gridColumnSpan, 1},
    {&IXRFrameworkElement::canvasZIndex, std::numeric_limits<int>::min()},
};
// Catches a row added or forgotten, but not two rows swapped.
static_assert(std::size(kAttachedInts) == XRAttached_CanvasZIndex + 1);

}  // namespace

// An integer for Canvas.Left or Canvas.Top goes on to the float version, and a float for an
// integer property comes back here with its fraction cut off, 2.7 becoming 2. Each version passes
// on only what the other one stores, so they do not call each other endlessly.
HRESULT IXRFrameworkElement::SetAttachedProperty(XRAttachedProperty property, int value) {
    if (property > XRAttached_CanvasZIndex) return SetAttachedProperty(property, static_cast<float>(value));
    const AttachedInt& attached = kAttachedInts[property];
    return Store(this, this->*attached.field, std::max(attached.least, value), true);
}

// Stores with the same lower limits but marks nothing, so the value shows at a layout that
// something else asks for. The float properties are ignored here.
void IXRFrameworkElement::StoreAttachedInt(XRAttachedProperty property, int value) {
    if (property > XRAttached_CanvasZIndex) return;
    const AttachedInt& attached = kAttachedInts[property];
    this->*attached.field = std::max(attached.least, value);
}

HRESULT IXRFrameworkElement::SetAttachedProperty(XRAttachedProperty property, float value) {
    switch (property) {
    case XRAttached_CanvasLeft: return Store(this, canvasLeft, value, true);
    case XRAttached_CanvasTop: return Store(this, canvasTop, value, true);
    default: return property < XRAttached_CanvasLeft ? SetAttachedProperty(property, static_cast<int>(value))
                                                     : E_INVALIDARG;
    }
}

HRESULT IXRFrameworkElement::GetAttachedProperty(const char* name, int* value) const {
    if (!name || !value) return E_POINTER;
    if (!std::strcmp(name, "Grid.Row")) return Read(gridRow, value);
    if (!std::strcmp(name, "Grid.Column")) return Read(gridColumn, value);
    if (!std::strcmp(name, "Grid.RowSpan")) return Read(gridRowSpan, value);
    if (!std::strcmp(name, "Grid.ColumnSpan")) return Read(gridColumnSpan, value);
    if (!std::strcmp(name, "Canvas.ZIndex")) return Read(canvasZIndex, value);
    // Canvas.Left and Canvas.Top are read as floats and cut to whole numbers, so 12.7 gives 12. On
    // an unknown name the value is left untouched.
    float f = 0;
    HRESULT hr = GetAttachedProperty(name, &f);
    if (SUCCEEDED(hr)) *value = static_cast<int>(f);
    return hr;
}

HRESULT IXRFrameworkElement::GetAttachedProperty(const char* name, float* value) const {
    if (!name || !value) return E_POINTER;
    if (!std::strcmp(name, "Canvas.Left")) return Read(canvasLeft, value);
    if (!std::strcmp(name, "Canvas.Top")) return Read(canvasTop, value);
    int i = 0;
    // Without this test an unknown name would pass back and forth between the two getters for
    // ever, since the integer one falls back on this one.
    if (IsIntegerAttachedProperty(name)) {
        HRESULT hr = GetAttachedProperty(name, &i);
        if (SUCCEEDED(hr)) *value = static_cast<float>(i);
        return hr;
    }
    return E_INVALIDARG;
}

void IXRFrameworkElement::RaiseLoadedOnce() {
    if (loadedRaised) return;
    // Set before the handlers run, so a handler that causes another call here does not get the
    // event twice. It is set even when nobody listens, so a handler added later gets no late call
    // while the flag stands.
    loadedRaised = true;
    if (!EventsIfAny()) return;
    XRRoutedEventArgs args;
    Events().loaded.Raise(this, &args);
}

IXRPanel::IXRPanel() : children_(new IXRUIElementCollection(this)) {}
// The names go first, so that destroying the children is cheap, and then the children lose their
// pointer to this panel, as both they and the collection may be held from outside.
IXRPanel::~IXRPanel() {
    EndOwnNameScope();
    children_->DetachOwner();
}

HRESULT IXRPanel::GetChildren(IXRUIElementCollection** children) const { return HandOut(children_, children); }
HRESULT IXRPanel::GetBackground(IXRBrush** value) const { return HandOut(background, value); }
HRESULT IXRPanel::SetBackground(IXRBrush* value) {
    return StoreBrush(this, background, value);
}

HRESULT IXRPanel::AddContentObject(IXRDependencyObject* child) {
    IXRUIElement* element = child ? child->AsElement() : nullptr;
    return element ? children_->Add(element) : E_INVALIDARG;
}

HRESULT IXRGrid::GetRowDefinitions(IXRRowDefinitionCollection** value) const {
    return HandOut(XRPtr<IXRRowDefinitionCollection>(rowDefinitions.Get()), value);
}
HRESULT IXRGrid::GetColumnDefinitions(IXRColumnDefinitionCollection** value) const {
    return HandOut(XRPtr<IXRColumnDefinitionCollection>(columnDefinitions.Get()), value);
}

HRESULT IXRStackPanel::GetOrientation(XROrientation* value) const { return Read(orientation, value); }
HRESULT IXRStackPanel::SetOrientation(XROrientation value) { return Store(this, orientation, value, true); }

IXRBorder::~IXRBorder() {
    EndOwnNameScope();
    // The child may live on in other hands and must not point to a destroyed parent.
    if (child && child->Parent() == this) child->SetParent(nullptr);
}

HRESULT IXRBorder::GetChild(IXRUIElement** value) const { return HandOut(child, value); }

// The checks come first, so a refused child leaves the present one in place. An element whose
// parent is this border passes, but is detached and attached again, which ends a capture or focus
// inside it.
HRESULT IXRBorder::SetChild(IXRUIElement* value) {
    if (value && value->Parent() && value->Parent() != this) return E_INVALIDARG;
    if (value && IsAncestorOrSelf(value, this)) return E_INVALIDARG;
    if (child && child->Parent() == this) child->SetParent(nullptr);
    child = value;
    if (child) child->SetParent(this);
    XamlInvalidateLayout(this);
    return S_OK;
}

HRESULT IXRBorder::AddContentObject(IXRDependencyObject* object) {
    IXRUIElement* element = object ? object->AsElement() : nullptr;
    if (!element) return E_INVALIDARG;
    if (child) return E_INVALIDARG;  // a border holds one child
    return SetChild(element);
}

HRESULT IXRBorder::SetBackground(IXRBrush* value) {
    return StoreBrush(this, background, value);
}
HRESULT IXRBorder::SetBorderBrush(IXRBrush* value) {
    return StoreBrush(this, borderBrush, value);
}
HRESULT IXRBorder::SetBorderThickness(const XRThickness* value) {
    if (!value) return E_POINTER;
    return Store(this, borderThickness, *value, true);
}
HRESULT IXRBorder::SetCornerRadius(const XRCornerRadius* value) {
    if (!value) return E_POINTER;
    return Store(this, cornerRadius, *value, false);
}

// ------------------------------------------------------------------- texts

const XRTextStyle* TextStyleOf(const IXRUIElement* element) { return element ? element->OwnTextStyle() : nullptr; }

namespace {
// Each setting is optional, and the nearest element that has it wins, beginning with the element
// itself. A text without a size, in a control of size 20 inside one of size 12, gets 20. An empty
// result tells the caller to use its default.
template <class Get>
auto Inherited(const IXRUIElement* element, Get get) -> decltype(get(XRTextStyle{})) {
    for (const IXRUIElement* e = element; e; e = e->Parent()) {
        const XRTextStyle* style = TextStyleOf(e);
        if (!style) continue;
        auto v = get(*style);
        if (v) return v;
    }
    return {};
}
}  // namespace

float EffectiveFontSize(const IXRUIElement* element) {
    auto v = Inherited(element, [](const XRTextStyle& s) { return s.fontSize; });
    return v ? *v : 14.0f;
}
int EffectiveFontWeight(const IXRUIElement* element) {
    auto v = Inherited(element, [](const XRTextStyle& s) { return s.fontWeight; });
    return v ? *v : 400;
}
const std::string& EffectiveFontFamily(const IXRUIElement* element) {
    // The stored family itself: every measure and paint of a text asks.
    for (const IXRUIElement* e = element; e; e = e->Parent()) {
        const XRTextStyle* style = TextStyleOf(e);
        if (style && style->fontFamily) return *style->fontFamily;
    }
    // Never destroyed, because a reference to it is handed out and elements may still be released
    // while the program exits.
    static const std::string& tahoma = *new std::string("Tahoma");
    return tahoma;
}
bool EffectiveItalic(const IXRUIElement* element) {
    auto v = Inherited(element, [](const XRTextStyle& s) { return s.italic; });
    return v ? *v : false;
}
// The pointer comes without a reference: it holds as long as the style it was found in keeps that
// brush. It is never null, since black stands in when no ancestor sets one.
IXRBrush* EffectiveForeground(const IXRUIElement* element) {
    for (const IXRUIElement* e = element; e; e = e->Parent()) {
        const XRTextStyle* style = TextStyleOf(e);
        if (style && style->foreground) return style->foreground.Get();
    }
    static IXRSolidColorBrush* black = [] {
        auto* brush = new IXRSolidColorBrush();
        brush->AddRef();  // kept for the life of the program
        brush->color = 0xFF000000;
        return brush;
    }();
    return black;
}

HRESULT IXRTextBlock::GetText(std::u16string* value) const { return Read(text, value); }
HRESULT IXRTextBlock::SetText(const char16_t* value) {
    std::u16string next = value ? value : u"";
    if (next == text) return S_OK;
    return Store(this, text, next, true);
}
// Returns the block's own brush, null when it has none. The size and weight getters below answer
// with the inherited value instead.
HRESULT IXRTextBlock::GetForeground(IXRBrush** value) const { return HandOut(textStyle.foreground, value); }
HRESULT IXRTextBlock::SetForeground(IXRBrush* value) {
    return StoreBrush(this, textStyle.foreground, value);
}
HRESULT IXRTextBlock::GetFontSize(float* value) const {
    if (!value) return E_POINTER;
    *value = EffectiveFontSize(this);
    return S_OK;
}
HRESULT IXRTextBlock::SetFontSize(float value) {
    // Written as a negation so that NaN, for which each comparison is false, is refused along with
    // zero and negative sizes.
    if (!(value > 0)) return E_INVALIDARG;
    textStyle.fontSize = value;
    XamlInvalidateLayout(this);
    return S_OK;
}
HRESULT IXRTextBlock::GetFontWeight(int* value) const {
    if (!value) return E_POINTER;
    *value = EffectiveFontWeight(this);
    return S_OK;
}
HRESULT IXRTextBlock::SetFontWeight(int value) {
    textStyle.fontWeight = value;
    XamlInvalidateLayout(this);
    return S_OK;
}
HRESULT IXRTextBlock::SetFontFamily(const char* value) {
    if (!value) return E_INVALIDARG;
    textStyle.fontFamily = std::string(value);
    XamlInvalidateLayout(this);
    return S_OK;
}
HRESULT IXRTextBlock::SetTextAlignment(XRTextAlignment value) { return Store(this, textAlignment, value, false); }
HRESULT IXRTextBlock::SetTextWrapping(XRTextWrapping value) { return Store(this, textWrapping, value, true); }
HRESULT IXRTextBlock::GetTextDecorations(XRTextDecorations* value) const { return Read(textDecorations, value); }
HRESULT IXRTextBlock::SetTextDecorations(XRTextDecorations value) { return Store(this, textDecorations, value, false); }

// ----------------------------------------------------------------- controls

HRESULT IXRControl::GetIsEnabled(bool* value) const { return Read(isEnabled, value); }

// The handlers run last, after the capture and the pressed state are cleared, and so they see the
// finished state. Setting the present value again raises nothing.
HRESULT IXRControl::SetIsEnabled(bool value) {
    if (value == isEnabled) return S_OK;
    isEnabled = value;
    if (!value && gCaptured && IsAncestorOrSelf(this, gCaptured)) gCaptured = nullptr;
    if (auto* button = dynamic_cast<IXRButtonBase*>(this)) button->isPressed = false;
    XamlInvalidateVisual(this);
    XRBoolChangedEventArgs args;
    args.oldValue = !value;
    args.newValue = value;
    isEnabledChanged.Raise(this, &args);
    return S_OK;
}

// Only controls have the enabled state, so panels and borders on the way up are passed over. One
// disabled control disables everything below it without changing the isEnabled of what is inside.
bool IXRControl::IsEnabledInTree() const {
    for (const IXRUIElement* e = this; e; e = e->Parent()) {
        auto* control = dynamic_cast<const IXRControl*>(e);
        if (control && !control->isEnabled) return false;
    }
    return true;
}

HRESULT IXRControl::GetForeground(IXRBrush** value) const { return HandOut(textStyle.foreground, value); }
HRESULT IXRControl::SetForeground(IXRBrush* value) {
    return StoreBrush(this, textStyle.foreground, value);
}
HRESULT IXRControl::GetBackground(IXRBrush** value) const { return HandOut(background, value); }
HRESULT IXRControl::SetBackground(IXRBrush* value) {
    return StoreBrush(this, background, value);
}
HRESULT IXRControl::SetBorderBrush(IXRBrush* value) {
    return StoreBrush(this, borderBrush, value);
}
HRESULT IXRControl::SetBorderThickness(const XRThickness* value) {
    if (!value) return E_POINTER;
    return Store(this, borderThickness, *value, true);
}
HRESULT IXRControl::GetFontSize(float* value) const {
    if (!value) return E_POINTER;
    *value = EffectiveFontSize(this);
    return S_OK;
}
HRESULT IXRControl::SetFontSize(float value) {
    if (!(value > 0)) return E_INVALIDARG;
    textStyle.fontSize = value;
    XamlInvalidateLayout(this);
    return S_OK;
}
HRESULT IXRControl::GetFontWeight(int* value) const {
    if (!value) return E_POINTER;
    *value = EffectiveFontWeight(this);
    return S_OK;
}
HRESULT IXRControl::SetFontWeight(int value) {
    textStyle.fontWeight = value;
    XamlInvalidateLayout(this);
    return S_OK;
}
HRESULT IXRControl::SetFontFamily(const char* value) {
    if (!value) return E_INVALIDARG;
    textStyle.fontFamily = std::string(value);
    XamlInvalidateLayout(this);
    return S_OK;
}

IXRContentControl::IXRContentControl() = default;

IXRContentControl::~IXRContentControl() {
    EndOwnNameScope();
    if (contentElement && contentElement->Parent() == this) contentElement->SetParent(nullptr);
    if (contentText && contentText->Parent() == this) contentText->SetParent(nullptr);
}

// contentIsText decides, not the pointer: contentText stays in place for reuse after the content
// has become an element or been cleared.
IXRUIElement* IXRContentControl::ContentElement() const {
    if (contentIsText) return contentText.Get();
    return contentElement.Get();
}

// Content set as text comes back as a string, not as the text block that shows it. An element
// comes back with a reference inside the value; FreeXRValue lets it go. With no content the value
// stays empty.
HRESULT IXRContentControl::GetContent(XRValue* value) const {
    if (!value) return E_POINTER;
    *value = XRValue{};
    if (contentIsText) {
        value->type = XRValueType_String;
        value->string = contentText->text;
    } else if (contentElement) {
        value->type = XRValueType_Object;
        value->object = XRPtr<IXRDependencyObject>(contentElement.Get());
    }
    return S_OK;
}

HRESULT IXRContentControl::ClearContent() {
    if (contentElement && contentElement->Parent() == this) contentElement->SetParent(nullptr);
    contentElement = nullptr;
    contentIsText = false;
    XamlInvalidateLayout(this);
    return S_OK;
}

HRESULT IXRContentControl::SetContent(const char16_t* text) {
    ClearContent();
    // The text block is made for the first text and used again for later ones, so a caption that
    // changes often creates no new elements.
    if (!contentText) {
        contentText = XRMake<IXRTextBlock>();
        contentText->SetParent(this);
    }
    contentText->text = text ? text : u"";
    contentIsText = true;
    XamlInvalidateLayout(this);
    return S_OK;
}

HRESULT IXRContentControl::SetContent(IXRUIElement* element) {
    if (!element) return ClearContent();
    // The present content has this control as its parent and would fail the next check, so setting
    // it again is answered here as no change.
    if (element == contentElement.Get()) return S_OK;
    if (element->Parent() || IsAncestorOrSelf(element, this)) return E_INVALIDARG;
    ClearContent();
    contentElement = element;
    element->SetParent(this);
    XamlInvalidateLayout(this);
    return S_OK;
}

HRESULT IXRContentControl::AddContentObject(IXRDependencyObject* child) {
    IXRUIElement* element = child ? child->AsElement() : nullptr;
    if (!element) return E_INVALIDARG;
    if (ContentElement()) return E_INVALIDARG;  // one content
    return SetContent(element);
}

HRESULT IXRButtonBase::GetIsPressed(bool* value) const { return Read(isPressed, value); }

void IXRButtonBase::OnClick() {
    XRRoutedEventArgs args;
    click.Raise(this, &args);
}

HRESULT IXRToggleButton::GetIsChecked(bool* value) const {
    if (!value) return E_POINTER;
    *value = isChecked.value_or(false);
    return S_OK;
}

HRESULT IXRToggleButton::SetIsChecked(bool value) {
    ApplyChecked(value);
    return S_OK;
}

// The three states compare as different, so going from undetermined to unchecked does raise
// Unchecked. Becoming undetermined raises neither event, though the button is repainted.
void IXRToggleButton::ApplyChecked(std::optional<bool> value) {
    if (value == isChecked) return;
    isChecked = value;
    XamlInvalidateVisual(this);
    XRRoutedEventArgs args;
    if (value.value_or(false)) checkedEvent.Raise(this, &args);
    else if (value.has_value()) uncheckedEvent.Raise(this, &args);
}

void IXRToggleButton::OnClick() {
    // Three-state buttons go checked, undetermined, unchecked.
    if (isThreeState) {
        if (isChecked == true) ApplyChecked(std::nullopt);
        else if (!isChecked.has_value()) ApplyChecked(false);
        else ApplyChecked(true);
    } else {
        // A two-state button that was set undetermined becomes checked at its first click.
        ApplyChecked(!isChecked.value_or(false));
    }
    // Comes last so that Click handlers already find the new check state.
    IXRButtonBase::OnClick();
}

namespace {
IXRUIElement* RootOf(IXRUIElement* element) {
    while (element->Parent()) element = element->Parent();
    return element;
}

void CollectRadioGroup(IXRUIElement* element, const std::string& group, std::vector<IXRRadioButton*>* out) {
    if (auto* radio = dynamic_cast<IXRRadioButton*>(element))
        if (radio->groupName == group) out->push_back(radio);
    for (int i = 0; i < element->VisualChildCount(); ++i)
        if (IXRUIElement* child = element->VisualChild(i)) CollectRadioGroup(child, group, out);
}
}  // namespace

// The button checks itself first and then clears the others, so its Checked handlers run while the
// former choice is still checked. Unchecking a button leaves the rest of the group alone.
void IXRRadioButton::ApplyChecked(std::optional<bool> value) {
    if (value == isChecked) return;
    IXRToggleButton::ApplyChecked(value);
    if (!value.value_or(false)) return;
    std::vector<IXRRadioButton*> group;
    if (!groupName.empty()) {
        // A named group reaches over the whole tree, whatever the parents. Buttons without a group
        // name exclude only those siblings under the same parent that have no name either.
        CollectRadioGroup(RootOf(this), groupName, &group);
    } else if (IXRUIElement* parent = Parent()) {
        for (int i = 0; i < parent->VisualChildCount(); ++i) {
            auto* sibling = dynamic_cast<IXRRadioButton*>(parent->VisualChild(i));
            if (sibling && sibling->groupName.empty()) group.push_back(sibling);
        }
    }
    // Holds a reference to each member, since an Unchecked handler may take buttons out of the
    // tree and drop their last other reference while the loop below still visits them.
    std::vector<XRPtr<IXRRadioButton>> keep(group.begin(), group.end());
    for (IXRRadioButton* other : group)
        if (other != this && other->isChecked.value_or(false)) other->IXRToggleButton::ApplyChecked(false);
}

// Clicking the chosen button does not clear it, but still raises Click.
void IXRRadioButton::OnClick() {
    if (!isChecked.value_or(false)) ApplyChecked(true);
    IXRButtonBase::OnClick();
}

HRESULT IXRTextBox::GetText(std::u16string* value) const { return Read(text, value); }

HRESULT IXRTextBox::SetText(const char16_t* value) {
    std::u16string next = value ? value : u"";
    // The limit counts UTF-16 units, and a maxLength of 0 or less means no limit.
    if (maxLength > 0 && static_cast<int>(next.size()) > maxLength) next.resize(maxLength);
    text = next;
    // Keeps the selection within the text: with the start at 8, setting "abc" moves it to 3.
    selectionStart = std::min(selectionStart, static_cast<int>(text.size()));
    XamlInvalidateLayout(this);
    return S_OK;
}

HRESULT IXRTextBox::GetSelectionStart(int* value) const { return Read(selectionStart, value); }

HRESULT IXRTextBox::SetSelectionStart(int value) {
    if (value < 0) return E_INVALIDARG;
    return Store(this, selectionStart, std::min(value, static_cast<int>(text.size())), false);
}

// The answer is in *focused, and a refusal is still S_OK. A box that is collapsed or disabled,
// itself or through an ancestor, does not get the focus, and the former holder then keeps it.
HRESULT IXRTextBox::Focus(bool* focused) {
    bool ok = IsVisibleInTree() && IsEnabledInTree();
    // The box that had the focus loses its caret.
    if (ok && gFocused && gFocused != this) XamlInvalidateVisual(gFocused);
    if (ok) gFocused = this;
    if (focused) *focused = ok;
    XamlInvalidateVisual(this);
    return S_OK;
}

bool IXRTextBox::HasFocus() const { return gFocused == this; }

HRESULT IXRRangeBase::GetValue(float* v) const { return Read(value, v); }
HRESULT IXRRangeBase::SetValue(float v) {
    // NaN would pass through the clamp and never equal the stored value, so each later setting
    // would look like a change.
    if (std::isnan(v)) return E_INVALIDARG;
    CoerceAndRaise(v);
    return S_OK;
}
HRESULT IXRRangeBase::GetMinimum(float* v) const { return Read(minimum, v); }
// A minimum above the maximum pushes the maximum up: on a range of 0 to 10, setting 20 makes both
// ends 20 and moves the value to 20. std::clamp needs the minimum not to exceed the maximum, so
// the ends are put right before the value is.
HRESULT IXRRangeBase::SetMinimum(float v) {
    if (std::isnan(v)) return E_INVALIDARG;
    minimum = v;
    if (maximum < minimum) maximum = minimum;
    CoerceAndRaise(value);
    XamlInvalidateVisual(this);
    return S_OK;
}
HRESULT IXRRangeBase::GetMaximum(float* v) const { return Read(maximum, v); }
HRESULT IXRRangeBase::SetMaximum(float v) {
    if (std::isnan(v)) return E_INVALIDARG;
    // Here the minimum stands firm: asking for 5 with a minimum of 10 gives a maximum of 10.
    maximum = std::max(v, minimum);
    CoerceAndRaise(value);
    // Needed even when the value stays, because its place within the range has changed;
    // CoerceAndRaise marks a paint only when the value moves.
    XamlInvalidateVisual(this);
    return S_OK;
}

void IXRRangeBase::CoerceAndRaise(float requested) {
    float next = std::clamp(requested, minimum, maximum);
    if (next == value) return;
    XRValueChangedEventArgs args;
    args.oldValue = value;
    args.newValue = next;
    // Stored before the event goes out, so a handler reads the new value and may set another. The
    // comparison above ends such a round once the value settles.
    value = next;
    XamlInvalidateVisual(this);
    valueChanged.Raise(this, &args);
}

IXRListBox::IXRListBox() : items_(new IXRUIElementCollection(this)) {}
IXRListBox::~IXRListBox() {
    EndOwnNameScope();
    items_->DetachOwner();
}

HRESULT IXRListBox::GetItems(IXRUIElementCollection** items) const { return HandOut(items_, items); }

HRESULT IXRListBox::AddItem(const char16_t* text) {
    auto item = XRMake<IXRListBoxItem>();
    item->SetContent(text);
    return items_->Add(item.Get());
}

HRESULT IXRListBox::AddItem(IXRUIElement* element) { return items_->Add(element); }

HRESULT IXRListBox::AddContentObject(IXRDependencyObject* child) {
    IXRUIElement* element = child ? child->AsElement() : nullptr;
    return element ? items_->Add(element) : E_INVALIDARG;
}

HRESULT IXRListBox::GetSelectedIndex(int* value) const { return Read(selectedIndex, value); }

// -1 means nothing is selected. The items' own flags are brought in line before the event, so
// handlers see a consistent list; entries that are not IXRListBoxItem count in the index but carry
// no flag.
HRESULT IXRListBox::SetSelectedIndex(int index) {
    if (index < -1 || index >= items_->Count()) return E_INVALIDARG;
    if (index == selectedIndex) return S_OK;
    XRSelectionChangedEventArgs args;
    args.oldIndex = selectedIndex;
    args.newIndex = index;
    selectedIndex = index;
    for (int i = 0; i < items_->Count(); ++i)
        if (auto* item = dynamic_cast<IXRListBoxItem*>(items_->At(i))) item->isSelected = (i == index);
    XamlInvalidateVisual(this);
    selectionChanged.Raise(this, &args);
    return S_OK;
}

HRESULT IXRListBox::GetVerticalOffset(float* value) const { return Read(verticalOffset, value); }
HRESULT IXRListBox::ScrollToVerticalOffset(float value) {
    return Store(this, verticalOffset, std::max(0.0f, value), true);
}

HRESULT IXRScrollViewer::GetVerticalOffset(float* value) const { return Read(verticalOffset, value); }
HRESULT IXRScrollViewer::GetHorizontalOffset(float* value) const { return Read(horizontalOffset, value); }
HRESULT IXRScrollViewer::ScrollToVerticalOffset(float value) {
    // The furthest offset is what does not fit in view: content 500 high in a viewer of 300
    // scrolls at most 200, and content that fits does not scroll. Both sizes are those now held,
    // so after a content change the limit follows once layout has run.
    float limit = std::max(0.0f, extent.height - bounds.height);
    return Store(this, verticalOffset, std::clamp(value, 0.0f, limit), true);
}
HRESULT IXRScrollViewer::ScrollToHorizontalOffset(float value) {
    float limit = std::max(0.0f, extent.width - bounds.width);
    return Store(this, horizontalOffset, std::clamp(value, 0.0f, limit), true);
}

// ------------------------------------------------------------------ images

HRESULT IXRBitmapImage::SetUriSource(const char* path) {
    if (!path) return E_INVALIDARG;
    uriSource = path;
    // The decoded picture and the error belong to the old path; dropping both lets the new path be
    // tried afresh.
    decoded.reset();
    decodeError.clear();
    XamlInvalidateLayout();
    return S_OK;
}
HRESULT IXRBitmapImage::GetUriSource(std::string* path) const { return Read(uriSource, path); }

IXRWriteableBitmap::IXRWriteableBitmap() {
    std::lock_guard<std::mutex> guard(gBitmapsLock);
    gBitmaps.push_back(this);
}
IXRWriteableBitmap::~IXRWriteableBitmap() {
    std::lock_guard<std::mutex> guard(gBitmapsLock);
    gBitmaps.erase(std::remove(gBitmaps.begin(), gBitmaps.end(), this), gBitmaps.end());
}
void XamlTakeBitmapChanges() {
    std::lock_guard<std::mutex> guard(gBitmapsLock);
    for (IXRWriteableBitmap* bitmap : gBitmaps) {
        // Takes the mark in one step, so an invalidation from a drawing thread that arrives just
        // after is kept for the next paint. The images are marked here rather than in Invalidate
        // because the change list has no lock and belongs to the user-interface thread.
        if (!bitmap->pixelsChanged.exchange(false)) continue;
        for (IXRImage* image : bitmap->shownBy) MarkPaintChanged(image);
    }
}
HRESULT IXRWriteableBitmap::Init(int w, int h) { return Init(w, h, nullptr, 0); }
// Each side may be at most 8192, which bounds a bitmap to 67,108,864 pixels. Missing pixels become
// 0 and surplus ones are ignored: a 4 by 2 bitmap given 5 pixels copies those and fills the other
// 3.
HRESULT IXRWriteableBitmap::Init(int w, int h, const uint32_t* first, size_t count) {
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    width = w;
    height = h;
    const size_t size = static_cast<size_t>(w) * h;
    if (!first) count = 0;
    count = std::min(count, size);
    pixels.clear();
    pixels.reserve(size);
    pixels.insert(pixels.end(), first, first + count);
    pixels.resize(size, 0);
    hasPixels = true;
    XamlInvalidateLayout();
    return S_OK;
}
// The mutex is recursive, so the holder may call GetPixels or Init in between. Each Lock needs its
// own Unlock, from the same thread.
HRESULT IXRWriteableBitmap::Lock() {
    lock_.lock();
    return S_OK;
}
HRESULT IXRWriteableBitmap::Unlock() {
    lock_.unlock();
    return S_OK;
}
// The guard ends with the call, so a caller that shares the bitmap between threads keeps Lock held
// while it uses the pointer. Init and FreePixels make the pointer invalid.
HRESULT IXRWriteableBitmap::GetPixels(uint32_t** out) {
    if (!out) return E_POINTER;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    *out = hasPixels ? pixels.data() : nullptr;
    return hasPixels ? S_OK : E_FAIL;
}
HRESULT IXRWriteableBitmap::FreePixels() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    pixels.clear();
    pixels.shrink_to_fit();
    hasPixels = false;
    return Invalidate();
}
// Called by the program's drawing thread too: only marks are set here.
HRESULT IXRWriteableBitmap::Invalidate() {
    // The bitmap's own mark is set before the frame is asked for, so the frame that answers finds
    // it in XamlTakeBitmapChanges.
    pixelsChanged = true;
    MarkPending(false);
    return S_OK;
}

HRESULT IXRImage::GetSource(IXRImageSource** value) const { return HandOut(source, value); }
namespace {
// Keeps the bitmap's list of the images that show it, each at most once, which is why the entry is
// erased before it is added. Other kinds of source, and null, keep no such list and are passed
// over.
void ShowBitmapIn(IXRImage* image, IXRImageSource* source, bool shown) {
    auto* bitmap = dynamic_cast<IXRWriteableBitmap*>(source);
    if (!bitmap) return;
    std::vector<IXRImage*>& list = bitmap->shownBy;
    list.erase(std::remove(list.begin(), list.end(), image), list.end());
    if (shown) list.push_back(image);
}
}  // namespace

// The bitmap may outlive the image, and its list holds plain pointers.
IXRImage::~IXRImage() { ShowBitmapIn(this, source.Get(), false); }
HRESULT IXRImage::SetSource(IXRImageSource* value) {
    // The old bitmap is told first: the assignment below may release its last reference, and then
    // its list could no longer be reached.
    ShowBitmapIn(this, source.Get(), false);
    ShowBitmapIn(this, value, true);
    source = value;
    XamlInvalidateLayout(this);
    return S_OK;
}
HRESULT IXRImage::SetStretch(XRStretch value) { return Store(this, stretch, value, true); }

// ------------------------------------------------------------------ shapes

IXRShape::IXRShape() = default;
HRESULT IXRShape::GetFill(IXRBrush** value) const { return HandOut(fill, value); }
HRESULT IXRShape::SetFill(IXRBrush* value) {
    return StoreBrush(this, fill, value);
}
HRESULT IXRShape::GetStroke(IXRBrush** value) const { return HandOut(stroke, value); }
HRESULT IXRShape::SetStroke(IXRBrush* value) {
    return StoreBrush(this, stroke, value);
}
HRESULT IXRShape::GetStrokeThickness(float* value) const { return Read(strokeThickness, value); }
HRESULT IXRShape::SetStrokeThickness(float value) {
    // Refuses negative values and NaN; a thickness of 0 is allowed.
    if (!(value >= 0)) return E_INVALIDARG;
    return Store(this, strokeThickness, value, true);
}
HRESULT IXRShape::GetStrokeDashArray(IXRDoubleCollection** value) const { return HandOut(strokeDashArray, value); }
HRESULT IXRShape::SetStrokeDashArray(IXRDoubleCollection* value) {
    strokeDashArray = value;
    XamlInvalidateVisual(this);
    return S_OK;
}
HRESULT IXRRectangle::SetRadiusX(float value) { return Store(this, radiusX, value, false); }
HRESULT IXRRectangle::SetRadiusY(float value) { return Store(this, radiusY, value, false); }

IXRPolyline::IXRPolyline() : points(new IXRPointCollection()) {}
HRESULT IXRPolyline::GetPoints(IXRPointCollection** value) const { return HandOut(points, value); }
HRESULT IXRPolyline::SetPoints(IXRPointCollection* value) {
    // Null stands for no points and is replaced by a new empty collection, so that GetPoints still
    // has one to hand out.
    points = value ? XRPtr<IXRPointCollection>(value) : XRMake<IXRPointCollection>();
    XamlInvalidateLayout(this);
    return S_OK;
}

HRESULT IXRPath::SetData(const char* value) {
    if (!value) return E_INVALIDARG;
    data = value;
    // The geometry belongs to the former data and must be dropped with it, or the old outline
    // would go on being used.
    geometry.reset();
    XamlInvalidateLayout(this);
    return S_OK;
}

// ------------------------------------------------------- styles, resources

HRESULT IXRStyle::ApplyTo(IXRDependencyObject* target, XamlLoadContext* context) const {
    if (!target) return E_INVALIDARG;
    // The base style goes first so that this style's setters override it: with a base setting
    // Width to 100 and this one to 80, the target ends at 80.
    if (basedOn) {
        HRESULT hr = basedOn->ApplyTo(target, context);
        if (FAILED(hr)) return hr;
    }
    for (const XRSetter& setter : setters) {
        // Stops at the first setter that fails; those already applied stay on the target.
        HRESULT hr = setter.object ? target->SetPropertyObject(setter.property, setter.object.Get())
                                   : target->SetPropertyText(setter.property, setter.text, context);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT IXRResourceDictionary::Add(const std::string& key, IXRDependencyObject* value) {
    if (key.empty() || !value) return E_INVALIDARG;
    if (entries.count(key)) return E_INVALIDARG;  // keys are unique in a dictionary
    entries[key] = value;
    return S_OK;
}

// Returns the dictionary's own pointer without adding a reference, or null for an unknown key.
IXRDependencyObject* IXRResourceDictionary::Find(const std::string& key) const {
    auto it = entries.find(key);
    return it == entries.end() ? nullptr : it->second.Get();
}

// -------------------------------------------------------------- the tree

bool XamlTextClipped(IXRTextBlock* block) {
    // Half a pixel of tolerance, so that rounding in layout and text measuring does not count as
    // clipping.
    constexpr float kSlack = 0.5f;
    if (block->text.empty() || block->visibility != XRVisibility_Visible) return false;
    if (!block->IsVisibleInTree()) return false;  // a collapsed panel's texts are not shown
    const XRRect inner = XamlInnerRect(block);
    const bool wrap = block->textWrapping == XRTextWrapping_Wrap;
    const std::vector<TextLine> lines = LayoutText(block->text, XamlFontSpec(block), inner.width, wrap);
    for (const TextLine& line : lines)
        if (line.width > inner.width + kSlack) return true;
    // Catches text that is too tall: 3 lines of 18 need 54 and are clipped in an inner height of
    // 40. Wrapping can keep each line within the width and still end here.
    if (lines.size() * XamlLineHeight(block) > inner.height + kSlack) return true;
    const XRRect& b = block->bounds;
    for (IXRUIElement* up = block->Parent(); up; up = up->Parent()) {
        // What lies outside a scroll viewer can be scrolled into view, so neither the viewer nor
        // anything above it counts. Ancestors between the text and the viewer have been checked by
        // then.
        if (dynamic_cast<IXRScrollViewer*>(up)) return false;
        const XRRect& o = up->bounds;
        // An ancestor without any size gives no box to compare with and is passed over.
        if (o.width <= 0 && o.height <= 0) continue;
        if (b.x < o.x - kSlack || b.y < o.y - kSlack || b.x + b.width > o.x + o.width + kSlack ||
            b.y + b.height > o.y + o.height + kSlack)
            return true;
    }
    return false;
}

namespace {
// Writes one line for the element and then its children, depth first, so the leading depth number
// is enough to rebuild the tree. The order is depth, type, name or "-", visibility, the state
// words that apply, the text in quotes, "clipped", and the place as @x,y,width,height. Collapsed
// elements are listed too.
void Describe(IXRUIElement* element, int depth, std::string* out) {
    std::string name;
    if (auto* fe = dynamic_cast<IXRFrameworkElement*>(element)) name = fe->Name();
    std::u16string text;
    if (auto* block = dynamic_cast<IXRTextBlock*>(element)) text = block->text;
    else if (auto* box = dynamic_cast<IXRTextBox*>(element)) text = box->text;
    out->append(std::to_string(depth));
    out->append(" ");
    out->append(element->TypeName());
    out->append(" ");
    out->append(name.empty() ? "-" : name);
    out->append(element->visibility == XRVisibility_Visible ? " visible" : " collapsed");
    if (auto* toggle = dynamic_cast<IXRToggleButton*>(element))
        out->append(toggle->isChecked.has_value() ? (*toggle->isChecked ? " checked" : " unchecked") : " undetermined");
    if (auto* control = dynamic_cast<IXRControl*>(element); control && !control->isEnabled) out->append(" disabled");
    if (auto* range = dynamic_cast<IXRRangeBase*>(element)) {
        char value[32];
        std::snprintf(value, sizeof value, " value=%g", range->value);
        out->append(value);
    }
    if (!text.empty()) {
        std::string utf8 = Utf16ToUtf8(text);
        // A line break inside a text would split the entry in two, so each becomes a space.
        for (char& c : utf8)
            if (c == '\n' || c == '\r') c = ' ';
        out->append(" \"");
        out->append(utf8);
        out->append("\"");
    }
    if (auto* block = dynamic_cast<IXRTextBlock*>(element); block && XamlTextClipped(block)) out->append(" clipped");
    // Where the last layout put it, in whole screen pixels before transforms.
    const XRRect& b = element->bounds;
    // Each figure is rounded by itself, halves away from zero, so 10.5 is written as 11.
    out->append(" @" + std::to_string(std::lround(b.x)) + "," + std::to_string(std::lround(b.y)) + "," +
                std::to_string(std::lround(b.width)) + "," + std::to_string(std::lround(b.height)));
    out->append("\n");
    for (int i = 0; i < element->VisualChildCount(); ++i)
        if (IXRUIElement* child = element->VisualChild(i)) Describe(child, depth + 1, out);
}
}  // namespace

std::string DescribeElementTree(IXRUIElement* root) {
    std::string out;
    if (root) Describe(root, 0, &out);
    return out;
}
