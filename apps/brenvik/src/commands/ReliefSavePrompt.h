#pragma once
// The save prompt of the relief save commands and the run they share: only a
// relief is saved, Cancel writes nothing and counts as success, and the
// relief's own writer reports its failures.

#include <functional>
#include <string>

class CBrenvikDoc;
class bvReliefModel;

// The chosen full path, or empty when cancelled. The prompt moves the working
// folder; the full path means nothing depends on that.
std::wstring PromptReliefSavePath(const std::wstring& wildcard);

bool SaveDocumentRelief(CBrenvikDoc* doc, const std::wstring& wildcard,
                        const std::function<bool(bvReliefModel&, const std::wstring&)>& write);
