// The source the test programs' precompiled GoogleTest header is built
// with: nothing of its own.
