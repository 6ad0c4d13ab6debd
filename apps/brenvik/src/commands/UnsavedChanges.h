#pragma once
// Asking before the document is closed or replaced while it holds changes that
// no file has: nothing the user did may go without a word. GUI thread only.

class CBrenvikDoc;

// Whether the job can go to a job file: the "SaveJob" command is registered,
// enabled and available for the document's kinds of job and model.
bool JobCanBeSaved(const CBrenvikDoc* doc);

// True when the document may be closed or replaced. Without unsaved changes
// it may, unasked. Otherwise the user chooses Save (the save "SaveJob" makes;
// true only once it wrote the file), Don't Save (true) or Cancel (false). A
// job that cannot be saved offers only to discard the changes or to cancel.
bool MayDiscardDocument(CBrenvikDoc* doc);
