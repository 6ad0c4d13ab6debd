#include "FlipPageValues.h"

#include <wx/intl.h>

#include "MainFrame.h"
#include "dlgFlipOp2.h"
#include "dlgFlipStock.h"

namespace {

FlipStockRunner& StockRunner()
{
    static FlipStockRunner runner;
    return runner;
}

FlipOpRunner& OpRunner()
{
    static FlipOpRunner runner;
    return runner;
}

// The page works on a copy; the caller's values change only on OK.
template <class Page, class Values>
bool RunPage(Values& values, const char* caption)
{
    auto* page = new Page(GetMainFrame(), 10000, wxGetTranslation(caption));
    // The page class derives from its values struct, so the cast assigns just that part of the
    // dialog.
    static_cast<Values&>(*page) = values;
    const bool confirmed = page->Run();
    if (confirmed)
        values = static_cast<const Values&>(*page);
    // The values are copied out first; Destroy lets wxWidgets delete the window once its pending
    // events are handled.
    page->Destroy();
    return confirmed;
}

template <class Values, class Runner>
bool RunScripted(const Runner& runner, Values& values)
{
    // A runner may change its values and still return false; the copy keeps that from the caller.
    Values copy = values;
    if (!runner(copy))
        return false;
    values = copy;
    return true;
}

}  // namespace

void SetFlipStockRunner(FlipStockRunner runner) { StockRunner() = std::move(runner); }

void SetFlipOpRunner(FlipOpRunner runner) { OpRunner() = std::move(runner); }

bool RunFlipStockPage(FlipStockValues& values)
{
    if (StockRunner())
        return RunScripted(StockRunner(), values);
    return RunPage<dlgFlipStock>(values, "Stock Dimensions");
}

bool RunFlipOpPage(FlipOpValues& values)
{
    if (OpRunner())
        return RunScripted(OpRunner(), values);
    return RunPage<dlgFlipOp2>(values, "Quick Flip Setup");
}
