#pragma once
// The print preview's zoom field in the UI language. Qt's preview dialog writes its zoom
// factors in the C form ("38.5%") and reads typed ones the same way; this makes the field show
// and take them in the UI language's form ("38,5 %" in German) and leaves the rest of the
// dialog (fitting, zooming in and out, paging) as Qt runs it.
class QPrintPreviewDialog;

void ShowPreviewZoomInUiLanguage(QPrintPreviewDialog& dialog);
