# The page's tests in a real browser (Debian's Chromium, headless, driven by
# puppeteer-core from tests/web/node_modules), against the native program
# and the replay tool. GYRO_WEB_PAGE is the page that `make web` built.
add_executable(web_native_run tests/web/native_run.cpp)
target_link_libraries(web_native_run PRIVATE gyro_core)

if(GYRO_WEB_PAGE)
  find_program(NODE_EXECUTABLE node REQUIRED)
  set(GYRO_CHROMIUM /usr/bin/chromium CACHE FILEPATH "the browser the page's tests run in")
  # page_test.js: the program in the page; access_test.js: the page for
  # phones, keyboards and screen readers, and axe's checks.
  set(page_tests dialogue replay file_url paste address)
  set(access_tests axe phone keyboard screen_reader)
  # explore_test.js: the page's gallery and neighbours, the tool's gallery.
  set(explore_tests gallery neighbours gallery_index)
  foreach(file page access explore)
    foreach(test ${${file}_tests})
      add_test(NAME web.${test}
               COMMAND ${NODE_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/web/${file}_test.js ${test}
                       --page ${GYRO_WEB_PAGE} --browser ${GYRO_CHROMIUM}
                       --native $<TARGET_FILE:web_native_run> --render $<TARGET_FILE:gyroglyphicon-render>)
      # One browser at a time: each is a few processes and a few hundred MB.
      set_tests_properties(web.${test} PROPERTIES TIMEOUT 240 LABELS web RESOURCE_LOCK web_browser)
    endforeach()
  endforeach()
endif()
