/*
 * Chooses the view for a configuration field by its class or its type tag and builds it with that
 * type's view maker; fields of any other type get none.
 */
#include "config/fields/fieldtypes_x.h"

#include "config/fields/entry.h"
#include "config/fields/onoff.h"
#include "config/fields/radio.h"
#include "config/fields/sellist.h"
#include "config/fields/simplefields.h"
#include "config/fields/slider.h"
#include "config/fields/table_x.h"

std::unique_ptr<FieldView> MakeFieldView(ConfigField& field)
{
    if (!field.Parent || !field.Parent->HostWidget)
        return nullptr;
    // The classes are tried in this order and the first match wins. Separators and tables are
    // chosen by their Type tag instead of their class.
    if (auto* lab = dynamic_cast<LabField*>(&field))
        return MakeLabView(*lab);
    if (auto* scale = dynamic_cast<ScaleField*>(&field))
        return MakeScaleView(*scale);
    if (auto* entry = dynamic_cast<EntryField*>(&field))
        return MakeEntryView(*entry);
    if (field.Type == CfgSepField)
        return MakeSepView(field);
    if (field.Type == CfgTabField)
        return MakeTableView(field);
    if (auto* sel = dynamic_cast<SelListField*>(&field))
        return MakeSelListView(*sel);
    if (auto* radio = dynamic_cast<RadioField*>(&field))
        return MakeRadioView(*radio);
    if (auto* chk = dynamic_cast<ChkField*>(&field))
        return MakeChkView(*chk);
    return nullptr;
}
