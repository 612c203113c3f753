# The order CTest starts the cases in. scripts/test runs more cases at a time than cores (they wait
# on pseudo-terminals, child processes and the PostgreSQL server a third of their time); without
# a cost CTest starts them in the order they are defined, and the longest cases, the last folders'
# (e2e), came last and ran alone at the end. A COST (about the seconds each took two or four at a
# time on a busy 2-core machine) starts them first. A case missing here only starts later.
#
# WizardCrashTest.AVerificationKilledTwentyTimes... measures one uninterrupted run and kills the
# next starts after a share of it: it needs the machine as loaded while it runs as when it
# measured. Started first, it runs while the suite keeps every slot busy; started last, the
# load fell away under it and a start finished before its kill.
set(_bench_case_costs
  ProtocolPdfTest.EverySectionAtAPageBreakKeepsEveryText 60
  WizardCrashTest.AVerificationKilledTwentyTimesEndsAsOneNeverInterrupted 100
  tesmar_journal_concurrency_postgres_test 50
  WizardCrashTest.AVerificationKilledDuringFinishIsFinishedOnce 38
  ProtocolPdfTest.GeneratedRecordsKeepEveryTextInOrder 31
  WizardWholeRunTest.APrimaryVerificationOfAll26SignalsIsIssuedAgainAlikeFromItsRecord 30
  WizardCrashTest.TwoWindowsOnOneDataFolderEachFinishTheirOwn 33
  tesmar_journal_store_postgres_test 24
  JournalDesk.TheDueViewListsEachRecorderWhoseLatestResultPassedAsItComesDue 12
  VerdictReaders.EveryReaderSaysTheSameForEveryKindOnGeneratedVerifications 10
  RegistryFromJournal.ARunKilledWhileWritingLosesAndDoublesNothing 10
  RegistryFromJournal.PublishesEachVerificationOnce 10
  ReplaceFileContents.TwoProgramsWritingOneFileEachPublishAWholeFile 12
  WizardWholeRunTest.APeriodicVerificationOfSomeSignalsIsIssuedAgainAlikeFromItsRecord 13
  WizardMeasurementTest.FaultsMidRunEndInRetryOrAnUntestedSignalNeverInAPartialSample 12
  RegistryFromJournal.ARewrittenFileCannotConfirmWhatTheUploadedOneDidNotHold 8
  JournalWindowTest.CancelStopsAnImportAtOnce 8
  RegistryFromJournal.ConfirmAndUnconfirmActOnTheResultsTheFileCarries 8)
while(_bench_case_costs)
  list(POP_FRONT _bench_case_costs _bench_case _bench_cost)
  set_tests_properties(${_bench_case} PROPERTIES COST ${_bench_cost})
endwhile()
