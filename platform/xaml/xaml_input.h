// Touch input of the XAML runtime: which element a touch lands on, and how
// a touch goes down, moves and lifts through the element tree.
//
// Routing, as XAML's pointer events go:
// - A press goes to the element hit, or to its nearest ancestor that takes
//   input (a disabled control passes its touches to what holds it, never to
//   its own subtree nor to what lies below it), and bubbles up the parents.
//   A control that acts on it marks it handled (a button, a text box, a
//   slider), and the parents' MouseLeftButtonDown handlers then stay quiet.
// - Moves go to the element holding the capture, else to the element under
//   the touch, and bubble up the parents.
// - A release goes to the element holding the capture, else to the element
//   under the touch, and bubbles up until handled. The capture ends with the
//   release.
#pragma once
#include <cstdint>

#include "platform/xaml/xaml_elements.h"

enum class XamlTouchKind { Down, Move, Up };

// The topmost element under screenPoint, or null. The last child painted is
// tried first; render transforms are undone on the way down; a collapsed
// element, or one with IsHitTestVisible false, is skipped with its subtree.
// A panel, border or control with a background is hit over its whole box,
// so that it stops a touch meant for what lies below; a panel without one
// only through its children. Buttons, text boxes, sliders, list boxes and
// their items and scroll viewers are hit over their box; so are text blocks,
// images and shapes that paint something. A disabled control is hit over its
// box, never through its children. A scroll viewer or list box shows its
// content only inside its box, and is hit there only.
IXRUIElement* XamlHitTest(IXRUIElement* root, XRPoint screenPoint);

// True when screenPoint lands on element or inside it in its tree (what is
// painted over it wins).
bool XamlIsPointOver(IXRUIElement* element, XRPoint screenPoint);

// One step of a touch on the tree under root. The layout must be current.
// True when the tree took it: a control acted on it (a button pressed or
// released, a text box focused, a slider or a scroll viewer holding the
// touch), an element on its route listens for it, or it moves or ends a
// touch whose press the tree took. False when it fell on nothing that takes
// input (empty space, a disabled control, a cover that only stops touches).
bool XamlRouteTouch(IXRUIElement* root, XamlTouchKind kind, XRPoint screenPoint);

// The input clock, called by the processing loop at every frame: a held
// repeat button clicks first `delay` ms after the first tick that finds it
// held, then every `interval` ms while the touch stays over it. True while
// it times one: the clock must tick at the next frame, changed or not.
bool XamlInputTick(uint64_t nowMs);

// A drag of this many pixels along a scrollable direction of a scroll
// viewer scrolls it; anything shorter stays a tap for the element touched.
constexpr float kXamlScrollDragThreshold = 8;
