/*
 * Offers the material table as a list of descriptions and gives the chosen entry to both the
 * document and the application.
 */
#include "CMDSelectMaterial.h"

#include <wx/intl.h>

#include "Brenvik.h"
#include "ChoiceQuestion.h"
#include "brenvik/BrenvikDoc.h"
#include "bv/str.h"

bool CCMDSelectMaterial::Run(CBrenvik* app, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    const MaterialDefinition current = doc->GetMaterial();
    const std::vector<MaterialDefinition> table = app->GetMaterials();
    ChoiceQuestion question;
    question.caption = wxGetTranslation("Select Material").ToStdWstring();
    for (std::size_t i = 0; i < table.size(); ++i) {
        question.choices.push_back(ToWide(table[i].desc));
        // Materials are matched by description alone; if two entries share it, the later one is
        // preselected.
        if (table[i].desc == current.desc)
            question.initial = static_cast<int>(i);
    }
    const int row = AskChoice(question);
    // A row outside the table changes nothing.
    if (row >= 0 && row < static_cast<int>(table.size())) {
        doc->SetMaterial(table[row]);
        app->SetCurrentMaterial(table[row]);
    }
    return true;
}
