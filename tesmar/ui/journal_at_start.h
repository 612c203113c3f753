#pragma once

namespace tesmar {

class JournalDelivery;
class OperatorPrompts;
class WorkThread;

// At start: what an earlier run could not hand to the journal goes on the work thread, while the
// window is up and taking input; the operator hears what there is to say once it is done, on the
// window's thread. The journal is then used on the work thread only.
void DeliverWaitingAtStart(WorkThread& work, JournalDelivery& journal, OperatorPrompts& prompts);

}  // namespace tesmar
