#pragma once
// A progress dialog for a job of several parts (`bv::gui::CompositeBar`) and
// the displays of its parts (`bv::gui::ChildBar`). The part of index i covers
// positions 200 i to 200 (i + 1) of the dialog, or its share of them when the
// parts were given shares, so consecutive parts share their ends.
// GUI thread only.

#include <memory>
#include <string>
#include <vector>

#include "ProgressWindow.h"

namespace bv::gui {

class ProgressBarInt {
public:
    virtual ~ProgressBarInt() = default;
    virtual void SetRange(int min, int max, std::wstring message) = 0;
    // False once the user cancelled, or without a shown dialog.
    virtual bool Update(int pos) = 0;
    virtual void Done() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetMessage(std::wstring message) = 0;
    // The dialog is up and was not cancelled.
    virtual bool IsActive() = 0;
};

class CompositeBar : public ProgressBarInt, public std::enable_shared_from_this<CompositeBar> {
public:
    static std::shared_ptr<CompositeBar> Create(std::wstring title, int parts);
    ~CompositeBar() override;

    // A non-empty message waits for the next Update.
    void SetRange(int min, int max, std::wstring message) override;
    // Stays false from a cancel (or an update without dialog) until the next Show.
    bool Update(int pos) override;
    void Done() override {}
    // Opens a new dialog in place of any earlier one, which is handed over
    // first (ProgressWindow::HandOver): when a Cancel was pressed on it, it
    // stays and the display counts as cancelled.
    void Show() override;
    void Hide() override;
    // An empty message withdraws a waiting one.
    void SetMessage(std::wstring message) override;
    bool IsActive() override;
    // The dialog takes no Cancel from now on and shows `message`
    // (ProgressWindow::Finishing); false when a Cancel was heard.
    bool Finishing(const std::wstring& message);

    // The display of part `index`; a non-empty message is the part's own, and
    // later messages of the computation no longer reach the dialog.
    std::shared_ptr<ProgressBarInt> GetChildBar(int index, std::wstring message);
    // The parts' shares of the bar (any positive scale), one for each part,
    // in place of equal parts; for the parts taken from now on.
    void SetShares(std::vector<double> shares);

    int GetMaximum() const { return max_; }

private:
    CompositeBar(std::wstring title, int parts);

    int partCount_;
    int max_;
    int min_ = 0;
    int pos_ = 0;
    bool canAbort_ = true;
    bool modal_ = true;
    std::wstring message_;
    std::wstring title_;
    std::unique_ptr<ProgressWindow> dialog_;
    bool cancelled_ = false;
    std::vector<double> shares_;
};

class ChildBar : public ProgressBarInt {
public:
    ChildBar(std::shared_ptr<CompositeBar> parent, int start, int end);

    void SetRange(int min, int max, std::wstring message) override;
    bool Update(int pos) override;
    // Moves the composite to the end of this part.
    void Done() override;
    void Show() override;
    void Hide() override {}
    void SetMessage(std::wstring message) override;
    bool IsActive() override;

    void SetOwnMessage(std::wstring message);

private:
    int min_ = 0;
    int max_ = 0;
    std::shared_ptr<CompositeBar> parent_;
    int start_;
    int end_;
    bool ownMessage_ = false;
};

}  // namespace bv::gui
