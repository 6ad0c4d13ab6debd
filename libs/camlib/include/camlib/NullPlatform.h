#pragma once
// The console platform: it prints messages and questions on standard output (as
// UTF-8), answers yes to every question and cancels every request for a value.

#include "camlib/GuiPlatform.h"

class NullPlatform : public GuiPlatform {
public:
    void Error(std::wstring message) override;
    void Warning(std::wstring message) override;
    void MessageBox(std::wstring message, std::wstring title) override;
    bool YesNo(std::wstring message, std::wstring title) override;
    bool GetDouble(std::wstring prompt, double& value, double min, double max,
                   std::wstring unitLabel) override;
    bool GetDimension(std::wstring prompt, Dimension& value, double minMM, double maxMM,
                      double minInch, double maxInch) override;
    bool GetLong(std::wstring prompt, int& value, int min, int max) override;
    bool GetText(std::wstring prompt, std::wstring& text) override;
    bool ShowWebPage(std::string url, std::wstring title, bool modal, int width,
                     int height) override;
    std::shared_ptr<CTool> SelectTool(std::shared_ptr<CTool> current) override;
};
