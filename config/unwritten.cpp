/*
 * Collects the titles of open windows whose changes are not yet written, in this order: device
 * configuration jobs, configuration file edits, new configurations, then wizard runs. Each dialog
 * is asked whether a field changed, and a wizard's pages are checked field by field through
 * AnswerChanged.
 */
#include "config/unwritten.h"

#include "config/confedit.h"
#include "config/configjob.h"
#include "config/newconf.h"
#include "config/wizardrun.h"

namespace {

bool AnswerChanged(const WizardRun& run)
{
    for (const auto& page : run.Pages)
        for (const auto& field : page->Fields)
            if (field->Changed())
                return true;
    return false;
}

}  // namespace

std::vector<std::string> UnwrittenWindows()
{
    std::vector<std::string> titles;
    for (ConfigJob* job : OpenConfigJobs()) {
        // A job with no dialog, or one already written, is never listed.
        if (!job->Dialog || job->State == ConfigJob::Stage::kWritten)
            continue;
        // Past OK the edits are on their way but not on the device yet.
        if (job->State != ConfigJob::Stage::kEditing || job->AskingWrite || ConfigDialogChanged(*job->Dialog))
            titles.push_back(ConfigDialogWindowTitle(*job->Dialog));
    }
    for (ConfFileEdit* edit : OpenConfigEdits())
        if (edit->Dialog && ConfigDialogChanged(*edit->Dialog))
            titles.push_back(ConfigDialogWindowTitle(*edit->Dialog));
    for (NewConfEdit* edit : OpenNewConfigs())
        if (edit->Dialog && (edit->Edited || ConfigDialogChanged(*edit->Dialog)))
            titles.push_back(ConfigDialogWindowTitle(*edit->Dialog));
    // Any State above 0 is listed without a field check, State 0 only with a changed field, and a
    // negative State never.
    for (WizardRun* run : OpenWizardRuns())
        if (run->State > 0 || (run->State == 0 && AnswerChanged(*run)))
            titles.push_back(run->Title);
    return titles;
}
