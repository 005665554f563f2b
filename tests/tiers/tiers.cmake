# The tiers of the tests (CMakeLists.txt here says what they are and how this
# table is applied). Read by ctest, with corvane_tier_tests (the tests of one
# GoogleTest program, or those added with add_test) and corvane_tier_all_cpus
# (the CPUs of the configuration) set.
#
# Each entry: PROCESSORS (a number, or ALL for a test that uses every CPU it
# may), the labels (`long`, or - for none) and a regular expression on the
# test's full name, with one space between. Figures from one run of each case alone on 13 CPUs, CPU seconds
# (user and system, with the programs it runs) against wall seconds.
set(corvane_tiers
  # Order 4000 walked with coalescing segments: 40 CPU s on 2.3 CPUs. The
  # orders to 300 (quick, below) check the same in every build.
  "3 long ^CoalescingBoundary\\.LargeOrdersGiveTheChainsBytes$"
  "3 - ^CoalescingBoundary\\.EveryOrderUpTo300GivesTheChainsBytes$"
  "2 - ^CoalescingBoundary\\."
  "2 - ^KernelEquivalence\\."
  "2 - ^MemoryLimit\\.RayEstimateHoldsTheRaysOfOrderOneHundred$"
  "2 - ^Threads\\."
  # A walk of order 600 on every CPU, with and without the vector kernel.
  "2 - ^EndToEnd\\.VectorKernelSwitchedOffGivesTheSameFiles$"
  # The searches of three cusp groups' default pictures on every CPU, about
  # 1 CPU s; the pictures' test searches on two threads.
  "2 - ^LimitProgram\\.DefaultPicturesOfCuspsAreSmallAndOpen$"
  "2 - ^LimitPictures\\."
  "2 - ^CertifyEndToEnd\\.TheReportIsTheSameWithOneThreadAndWithAll$"
  "2 - ^LimitSearch\\.EveryThreadCountGivesTheSameBits$"
  "2 - ^python\\.test_threads$"
  # The commands of the README and the manual pages: 82 and 126 CPU s on 4
  # to 5 CPUs, most of it the identity proofs of whole default files.
  "4 - ^ManualExamples\\.(Readme|ManualPage)Commands"
  # The identity proof of the whole default file: 39 CPU s on 8 CPUs; in the
  # quick tier, since it is what runs those proofs in the sanitizer builds.
  "4 - ^Runs/CertifyWholeRuns\\..*/DefaultRunIdentified$"
  # A file of denominators to 200 proved whole: about 1,000 CPU s on every
  # CPU (a smaller file on fewer than 7 CPUs).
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
