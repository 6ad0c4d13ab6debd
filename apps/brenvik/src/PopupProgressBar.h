#pragma once
// The progress display commands hand to computations: one progress dialog
// (`CPopupProgressBar`), and the displays of the parts of a multi-part job
// (`bvSubProgressBar`), which map their own range onto a slice of their
// parent's. A display only answers false once the user cancelled; the caller
// stops its work. GUI thread only.

#include <memory>
#include <string>

#include "ProgressWindow.h"
#include "bv/progress.h"

class CPopupProgressBar : public bvProgressBar {
public:
    static std::shared_ptr<bvProgressBar> Create(std::wstring title);
    ~CPopupProgressBar() override;

    // False without a shown dialog or once the user cancelled.
    bool Update(unsigned position) override;
    void Done() override;
    // Opens a new dialog with the current title, message and range. An open
    // one is handed over first (ProgressWindow::HandOver): when a Cancel was
    // pressed on it, it stays, and the next Update answers false.
    void Show() override;
    void Hide() override;
    // Reaches a shown dialog with the next Update.
    void SetMessage(std::wstring message) override;
    bool IsShown() override;
    // The range and message apply from the next Show.
    void SetRange(int minimum, int maximum, std::wstring message) override;
    void StartMulti(int parts, std::wstring message) override;
    std::shared_ptr<bvProgressBar> GetNextProgress() override;

    // The shown dialog takes no Cancel any more and says `message` (as
    // ProgressWindow::Finishing); false when a Cancel was heard, the result
    // then to be thrown away. From then on Update answers as it did last.
    bool Finishing(const std::wstring& message);

    // Take effect at the next Show.
    void SetCanAbort(bool canAbort) { canAbort_ = canAbort; }
    void SetModal(bool modal) { modal_ = modal; }

private:
    explicit CPopupProgressBar(std::wstring title);

    int max_ = 0;
    int min_ = 0;
    int pos_ = 0;
    bool canAbort_ = true;
    bool modal_ = true;
    std::wstring message_;
    std::wstring title_;
    std::unique_ptr<ProgressWindow> dialog_;
    bool messageChanged_ = false;
    bool isMulti_ = false;
    int nextPart_ = -1;
    int partCount_ = 0;
};

class bvSubProgressBar : public bvProgressBar {
public:
    // The parent is not owned: it must outlive this display.
    bvSubProgressBar(bvProgressBar* parent, int part);

    bool Update(unsigned position) override;
    // Moves the parent to the end of this part's slice.
    void Done() override;
    void Show() override;
    void Hide() override {}
    void SetMessage(std::wstring message) override;
    bool IsShown() override;
    void SetRange(int minimum, int maximum, std::wstring message) override;
    void StartMulti(int parts, std::wstring message) override;
    std::shared_ptr<bvProgressBar> GetNextProgress() override;

private:
    int start_;
    int end_;
    bvProgressBar* parent_;
    int min_ = 0;
    int max_ = 1;
    bool isMulti_ = false;
    int partCount_ = 0;
    int nextPart_ = -1;
};
