# The tiers of the tests (CMakeLists.txt here says what they are and how this
# table is applied). Read by ctest, with corvane_tier_tests (the tests of one
# GoogleTest program, or those added with add_test) and corvane_tier_all_cpus
# (the CPUs of the configuration) set.
#
# Each entry: PROCESSORS (a number, or ALL for a test that uses every CPU it
# may), the labels (`long`, or - for none) and a regular expression on the
# test's full name, with one space between; the first entry that names a
# test decides it. Figures from runs of each test beside one other on 13 CPUs
# (2 January 2027): CPU seconds (user and system, with the programs it runs)
# against wall seconds. A test added with add_test may instead carry its
# properties beside its add_test.
set(corvane_tiers
  # Order 4000 walked with coalescing segments: 32 to 40 CPU s on 1.5 to 2.3
  # CPUs. The orders to 300 (quick, below) check the same in every build.
  "3 long ^CoalescingBoundary\\.LargeOrdersGiveTheChainsBytes$"
  "3 - ^CoalescingBoundary\\.EveryOrderUpTo300GivesTheChainsBytes$"
  "2 - ^CoalescingBoundary\\."
  "2 - ^KernelEquivalence\\."
  "2 - ^MemoryLimit\\.RayEstimateHoldsTheRaysOfOrderOneHundred$"
  "2 - ^Threads\\."
  # The collocation's runs on one, two and three threads held to the same bits.
  "3 - ^Collocation\\.TheSameBitsOnOneThreadAndOnSeveral$"
  # A walk of order 600 on every CPU, with and without the vector kernel.
  "2 - ^EndToEnd\\.VectorKernelSwitchedOffGivesTheSameFiles$"
  # The searches of four default pictures (three of cusp groups) on every
  # CPU, with xmllint, rsvg-convert and ghostscript reading them, about 3.6
  # CPU s on 1.9 wall; the pictures' test searches on two threads.
  "2 - ^LimitProgram\\.DefaultPicturesAreSmallAndOpen$"
  "2 - ^LimitPictures\\."
  "2 - ^CertifyEndToEnd\\.TheReportIsTheSameWithOneThreadAndWithAll$"
  # Runs of corvane-certify -threads 2 killed and resumed with a journal.
  "2 - ^CertifyJournal\\."
  "2 - ^LimitSearch\\.EveryThreadCountGivesTheSameBits$"
  # The streamed search on one, two and every thread.
  "2 - ^LimitStream\\."
  "2 - ^python\\.test_threads$"
  # The identity proof of the whole default file: 4.7 CPU s on 3 CPUs; in
  # the quick tier, since it is what runs those proofs in the sanitizer
  # builds and against FLINT 3.
  "3 - ^Runs/CertifyWholeRuns\\..*/DefaultRunIdentified$"
  "2 - ^CertifyEndToEnd\\.LongRecordsInProportionAreProved$"
  # The cluster build's tests (CertifyMpi, only in that build): mpirun with
  # 1, 4 and 7 ranks (threads in them) beside a run of one process. The
  # default run: 16 CPU s on 2 CPUs; killed jobs resumed: 24 CPU s; the file
  # to qmax 200 identified, four times: about 250 CPU s on 4 CPUs.
  "4 long ^CertifyMpi\\.AFileToQmax200IdentifiedHasTheOneProcessBytes$"
  "3 - ^CertifyMpi\\.TheDefaultRunHasTheOneProcessBytesOnOneFourAndSevenRanks$"
  "2 - ^CertifyMpi\\."
  # A file of denominators to 200 proved whole: about 85 CPU s on every CPU
  # (a smaller file on fewer than 4 CPUs).
  "ALL long ^CertifyLargeRun\\."
)

foreach(entry IN LISTS corvane_tiers)
  if(NOT entry MATCHES "^([1-9][0-9]*|ALL) ([^ ]+) (.+)$")
    message(FATAL_ERROR "test tiers: '${entry}' is not 'PROCESSORS LABELS PATTERN'")
  endif()
  set(processors "${CMAKE_MATCH_1}")
  set(labels "${CMAKE_MATCH_2}")
  set(pattern "${CMAKE_MATCH_3}")
  if(processors STREQUAL "ALL")
    set(processors ${corvane_tier_all_cpus})
  endif()
  foreach(test IN LISTS corvane_tier_tests)
    # The first entry that names a test decides it.
    if(test MATCHES "${pattern}" AND NOT DEFINED corvane_tier_done_${test})
      set(corvane_tier_done_${test} TRUE)
      if(labels STREQUAL "-")
        set_tests_properties("${test}" PROPERTIES PROCESSORS ${processors})
      else()
        set_tests_properties("${test}" PROPERTIES PROCESSORS ${processors} LABELS "${labels}")
      endif()
    endif()
  endforeach()
endforeach()
