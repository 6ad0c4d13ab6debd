# scripts/setup_sources.sh, cut short at each of its steps and run again,
# finishes with every file it copies the one recorded in scripts/patches/; the
# source packages are taken from the checked files in third_party/, no network.
add_test(NAME setup.sources_resume
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/tests/test_setup_sources.sh ${BRENVIK_THIRD_PARTY})
brenvik_test_timeout(limit 600)
# About a minute and a half of a quiet machine: started among the first.
set_tests_properties(setup.sources_resume PROPERTIES TIMEOUT ${limit} COST 90)
