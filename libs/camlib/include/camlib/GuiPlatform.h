#pragma once
// How commands, form helpers and picking code reach the user (messages, questions,
// values, a web page, a tool choice) without knowing the GUI toolkit. The
// application registers its own implementation once; until then, and in programs
// without a GUI, the console platform answers.
//
// The machining computations never call this: they report through results,
// exceptions and progress objects.

#include <memory>
#include <string>
#include <utility>

class CTool;
class Dimension;

class GuiPlatform {
public:
    virtual ~GuiPlatform() = default;

    // Shown with the implementation's own title; returns once acknowledged.
    virtual void Error(std::wstring message) = 0;
    virtual void Warning(std::wstring message) = 0;
    virtual void MessageBox(std::wstring message, std::wstring title) = 0;
    // True means yes.
    virtual bool YesNo(std::wstring message, std::wstring title) = 0;
    // A question whose yes the user may come to regret: the answer that
    // Enter gives is no.
    virtual bool YesNoDefaultNo(std::wstring message, std::wstring title)
    {
        return YesNo(std::move(message), std::move(title));
    }

    // The value requests answer true and store the accepted value; a cancel (or an
    // out-of-range number) answers false and leaves the value as it was. Equal
    // bounds accept any number.
    virtual bool GetDouble(std::wstring prompt, double& value, double min, double max,
                           std::wstring unitLabel) = 0;
    virtual bool GetDimension(std::wstring prompt, Dimension& value, double minMM, double maxMM,
                              double minInch, double maxInch) = 0;
    // 32-bit, whatever the width of long on this platform.
    virtual bool GetLong(std::wstring prompt, int& value, int min, int max) = 0;
    virtual bool GetText(std::wstring prompt, std::wstring& text) = 0;

    // The address must come from the program itself or its settings, never from a
    // job, machine or tool file. True when the page was shown.
    virtual bool ShowWebPage(std::string url, std::wstring title, bool modal, int width,
                             int height) = 0;

    // The chosen tool, or current when nothing else was chosen.
    virtual std::shared_ptr<CTool> SelectTool(std::shared_ptr<CTool> current) = 0;
};

// The registered platform, or the console platform while none is. Never null.
GuiPlatform* GetPlatform();

// The first real platform offered stays registered for the rest of the run: a later
// offer changes nothing and answers false. Offering null answers true and leaves
// the console platform in place. Call it on the GUI thread before any worker starts.
bool SetPlatform(GuiPlatform* platform);
