/*
 * Posts the delivery of waiting journal entries to the work thread and afterwards shows the
 * operator the text it returned, if any.
 */
#include "tesmar/ui/journal_at_start.h"

#include <exception>
#include <memory>
#include <string>

#include "tesmar/core/operator_prompts.h"
#include "tesmar/journal/journal_delivery.h"
#include "tesmar/ui/adapters/work_thread.h"

namespace tesmar {

void DeliverWaitingAtStart(WorkThread& work, JournalDelivery& journal, OperatorPrompts& prompts) {
    // Shared by the job and its end, which outlive this call.
    auto told = std::make_shared<std::string>();
    // The journal and the prompts are held by reference, so both must outlive the posted work.
    work.Post([&journal, told] { *told = journal.DeliverWaiting(); },
              [&prompts, told](std::exception_ptr failure) {
                  // A failed delivery is thrown again on this thread, and no message is shown.
                  if (failure) {
                      std::rethrow_exception(failure);
                  }
                  if (!told->empty()) {
                      prompts.Message(*told, MessageIcon::Warning, MessageButtons::Ok,
                                      kMessageCaption);
                  }
              });
}

}  // namespace tesmar
