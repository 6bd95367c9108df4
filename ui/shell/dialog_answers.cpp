/*
 * Opens a dialog and calls done when its window control becomes enabled, which is taken as the
 * answer.
 */
#include "ui/shell/dialog_answers.h"

#include <memory>

#include "ui/shell/popup_stack.h"

HRESULT OpenDialogForAnswer(int32_t id, DialogAnswered done) {
    const IXRCustomUserControl* before = gPopupStack[gPopupDepth].Get();
    const HRESULT hr = OpenWindow(id);
    if (FAILED(hr)) return hr;
    const XRPtr<IXRCustomUserControl>& top = gPopupStack[gPopupDepth];
    XRPtr<IXRCustomUserControlBase> window;
    // A refused opening leaves the previous top, whose own opener must not
    // hear of this dialog's answer.
    if (!top || top.Get() == before || FAILED(top->GetRuntimeControl(&window)) || !window) return E_FAIL;
    // Shared with the handler, because the token is only written once the handler has been built
    // and registered.
    auto token = std::make_shared<int>(0);
    return window->AddIsEnabledChangedEventHandler(
        [token, done](IXRDependencyObject* sender, XRBoolChangedEventArgs* args) {
            // A change to disabled is ignored; on the change to enabled the handler unhooks itself
            // before calling done.
            if (!args || !args->newValue) return S_OK;
            if (auto* control = dynamic_cast<IXRCustomUserControlBase*>(sender))
                control->RemoveIsEnabledChangedEventHandler(*token);
            if (done) done();
            return S_OK;
        },
        token.get());
}
