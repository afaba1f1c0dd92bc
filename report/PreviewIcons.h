#pragma once

#include <QIcon>

// The pictures of the print preview's tool buttons, drawn at run time.
enum class PreviewIcon {
    ZoomToFit,
    Zoom100,
    ZoomToWidth,
    FirstPage,
    PreviousPage,
    NextPage,
    LastPage,
    PrinterSetup,
    Print,
    Save,
    Load,
    Close,
};

QIcon previewIcon(PreviewIcon kind);
