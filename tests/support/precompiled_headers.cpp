// The source the precompiled test headers are built with; it holds nothing of its own.
