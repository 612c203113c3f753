/*
 * Builds the widget for one wizard step from its index and hands it the shared context.
 * CTesmarSheet uses this as its default page factory: it calls it on a step's first visit, keeps
 * the pointer for later visits and deletes the page in its destructor.
 */
#include "tesmar/ui/pages/wizard_pages.h"

#include "tesmar/ui/pages/climate_page.h"
#include "tesmar/ui/pages/clock_page.h"
#include "tesmar/ui/pages/completion_page.h"
#include "tesmar/ui/pages/connection_page.h"
#include "tesmar/ui/pages/dips_page.h"
#include "tesmar/ui/pages/input_circuits_page.h"
#include "tesmar/ui/pages/inspection_page.h"
#include "tesmar/ui/pages/instruments_page.h"
#include "tesmar/ui/pages/insulation_page.h"
#include "tesmar/ui/pages/intro_page.h"
#include "tesmar/ui/pages/measurement_page.h"
#include "tesmar/ui/pages/strength_page.h"

namespace tesmar {

WizardPage* MakeWizardPage(int index, WizardContext& context) {
    switch (index) {
        case kIntroPage:
            return new CIntroPage(context);
        case kClimatePage:
            return new CPage1(context);
        case kInspectionPage:
            return new CPage2(context);
        case kInsulationPage:
            return new CPage3(context);
        // The number in a class name is not the step number: strength is step 4 but CPage5, and
        // CPage4 holds the input circuits.
        case kStrengthPage:
            return new CPage5(context);
        case kInputCircuitsPage:
            return new CPage4(context);
        case kConnectionPage:
            return new CPage6(context);
        case kClockPage:
            return new CPage7(context);
        // Both measurement steps share one class, told apart by the kind passed in.
        case kTrianglePage:
            return new MeasurementPage(context, kTrianglePageKind);
        case kStarPage:
            return new MeasurementPage(context, kStarPageKind);
        case kDipsPage:
            return new CPage10(context);
        case kInstrumentsPage:
            return new CPage11(context);
        case kCompletionPage:
        // An index not listed above gets the completion page too, so the caller always has a page
        // to show.
        default:
            return new CCompletionPage(context);
    }
}

}  // namespace tesmar
