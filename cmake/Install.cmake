# Install rules and the Debian package: the program, its desktop entry, AppStream metainfo,
# icons and manual page, each where the desktop looks for it.
#
#   cmake --install <build> [--prefix /usr]      (default prefix /usr/local)
#   cpack --config <build>/CPackConfig.cmake     (builds tallyrow_<version>_<arch>.deb)

include(GNUInstallDirs)

set(TALLYROW_MAINTAINER "The Tallyrow developers <tallyrow@users.noreply.github.com>"
    CACHE STRING "Maintainer field of the Debian package")

set(tallyrow_data_in "${PROJECT_SOURCE_DIR}/data")
set(tallyrow_data_out "${PROJECT_BINARY_DIR}/data")

# The newest release in the metainfo dates the manual page, so rebuilding never changes it.
file(STRINGS "${tallyrow_data_in}/tallyrow.metainfo.xml.in" tallyrow_releases
     REGEX "<release version=\"[^\"]+\" date=\"[0-9-]+\"")
list(GET tallyrow_releases 0 tallyrow_newest_release)
string(REGEX REPLACE ".*version=\"([^\"]+)\".*" "\\1" tallyrow_release_version "${tallyrow_newest_release}")
string(REGEX REPLACE ".*date=\"([0-9-]+)\".*" "\\1" TALLYROW_MAN_DATE "${tallyrow_newest_release}")
if(NOT tallyrow_release_version STREQUAL PROJECT_VERSION)
  message(WARNING "data/tallyrow.metainfo.xml.in: the newest release is ${tallyrow_release_version}, "
                  "the project version is ${PROJECT_VERSION}; add a <release> for it")
endif()

# The desktop entry and the metainfo carry their texts in every language of po/: msgfmt merges
# the catalogues into the English files, the metainfo by the game's own ITS rules (data/its), which
# it finds through GETTEXTDATADIRS: gettext's own rules leave the keywords untranslated, and the
# fuller ones appstream installs are not needed to build the game.
# Each screenshot in each language: scripts/render-screenshots renders the six screens of every
# catalogue into web/screenshots/<language>/, published beside the English ones; a language a
# catalogue stands in for (pt) shows that catalogue's pictures, as it gets its texts.
set(tallyrow_screenshot_languages "")
foreach(lang IN LISTS TALLYROW_LANGUAGES)
  list(APPEND tallyrow_screenshot_languages "${lang}=${lang}")
endforeach()
list(APPEND tallyrow_screenshot_languages ${TALLYROW_LANGUAGE_STAND_INS})
foreach(scene IN ITEMS board menu help settings history stats)
  set(lines "")
  foreach(pair IN LISTS tallyrow_screenshot_languages)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 lang)
    list(GET pair 1 pictures)
    list(APPEND lines "<image type=\"source\" width=\"860\" height=\"1720\" xml:lang=\"${lang}\">${TALLYROW_WEB_ADDRESS}screenshots/${pictures}/${scene}.png</image>")
  endforeach()
  list(JOIN lines "\n      " TALLYROW_SCREENSHOTS_${scene})
endforeach()
configure_file("${tallyrow_data_in}/tallyrow.desktop.in"
               "${tallyrow_data_out}/english/${TALLYROW_APP_ID}.desktop" @ONLY)
configure_file("${tallyrow_data_in}/tallyrow.metainfo.xml.in"
               "${tallyrow_data_out}/english/${TALLYROW_APP_ID}.metainfo.xml" @ONLY)
# A language without a catalogue of its own that one region's catalogue speaks for (pt, by pt_BR)
# gets that catalogue's texts too, as the game and the share page do: msgfmt reads the languages
# from a folder that has the catalogues and those stand-ins.
set(tallyrow_po_files "${PROJECT_SOURCE_DIR}/po/LINGUAS")
set(tallyrow_merge_dir "${PROJECT_BINARY_DIR}/po-merge")
set(tallyrow_merge_languages ${TALLYROW_LANGUAGES})
set(tallyrow_merge_commands "")
foreach(lang IN LISTS TALLYROW_LANGUAGES)
  list(APPEND tallyrow_po_files "${PROJECT_SOURCE_DIR}/po/${lang}.po")
  list(APPEND tallyrow_merge_commands COMMAND "${CMAKE_COMMAND}" -E copy
       "${PROJECT_SOURCE_DIR}/po/${lang}.po" "${tallyrow_merge_dir}/${lang}.po")
endforeach()
foreach(stand_in IN LISTS TALLYROW_LANGUAGE_STAND_INS)
  string(REPLACE "=" ";" pair "${stand_in}")
  list(GET pair 0 base)
  list(GET pair 1 lang)
  list(APPEND tallyrow_merge_languages "${base}")
  list(APPEND tallyrow_merge_commands COMMAND "${CMAKE_COMMAND}" -E copy
       "${PROJECT_SOURCE_DIR}/po/${lang}.po" "${tallyrow_merge_dir}/${base}.po")
endforeach()
list(JOIN tallyrow_merge_languages "\n" tallyrow_merge_linguas)
file(WRITE "${tallyrow_merge_dir}/LINGUAS.in" "${tallyrow_merge_linguas}\n")
add_custom_command(
  OUTPUT "${tallyrow_merge_dir}/LINGUAS"
  ${tallyrow_merge_commands}
  COMMAND "${CMAKE_COMMAND}" -E copy "${tallyrow_merge_dir}/LINGUAS.in" "${tallyrow_merge_dir}/LINGUAS"
  DEPENDS ${tallyrow_po_files}
  COMMENT "Gathering the catalogues for the desktop entry and the metainfo"
  VERBATIM)
add_custom_command(
  OUTPUT "${tallyrow_data_out}/${TALLYROW_APP_ID}.desktop"
  COMMAND "${TALLYROW_MSGFMT}" --desktop -d "${tallyrow_merge_dir}"
          --template "${tallyrow_data_out}/english/${TALLYROW_APP_ID}.desktop"
          --output-file "${tallyrow_data_out}/${TALLYROW_APP_ID}.desktop"
  DEPENDS "${tallyrow_data_out}/english/${TALLYROW_APP_ID}.desktop" "${tallyrow_merge_dir}/LINGUAS"
  COMMENT "Translating the desktop entry"
  VERBATIM)
add_custom_command(
  OUTPUT "${tallyrow_data_out}/${TALLYROW_APP_ID}.metainfo.xml"
  COMMAND "${CMAKE_COMMAND}" -E env "GETTEXTDATADIRS=${PROJECT_SOURCE_DIR}/data"
          "${TALLYROW_MSGFMT}" --xml -d "${tallyrow_merge_dir}"
          --template "${tallyrow_data_out}/english/${TALLYROW_APP_ID}.metainfo.xml"
          --output-file "${tallyrow_data_out}/${TALLYROW_APP_ID}.metainfo.xml"
  DEPENDS "${tallyrow_data_out}/english/${TALLYROW_APP_ID}.metainfo.xml" "${tallyrow_merge_dir}/LINGUAS"
          "${PROJECT_SOURCE_DIR}/data/its/tallyrow-metainfo.its"
          "${PROJECT_SOURCE_DIR}/data/its/tallyrow-metainfo.loc"
  COMMENT "Translating the metainfo"
  VERBATIM)
configure_file("${tallyrow_data_in}/tallyrow.6.in" "${tallyrow_data_out}/tallyrow.6" @ONLY)

# Manual pages are installed compressed; -n keeps the name and time out, so the file is reproducible.
add_custom_command(
  OUTPUT "${tallyrow_data_out}/tallyrow.6.gz"
  COMMAND gzip -9nkf "${tallyrow_data_out}/tallyrow.6"
  DEPENDS "${tallyrow_data_out}/tallyrow.6"
  COMMENT "Compressing the manual page"
  VERBATIM)
set(tallyrow_data_files "${tallyrow_data_out}/tallyrow.6.gz"
    "${tallyrow_data_out}/${TALLYROW_APP_ID}.desktop"
    "${tallyrow_data_out}/${TALLYROW_APP_ID}.metainfo.xml")

# Launchers that cannot scale SVG take PNGs; they are rendered from the scalable icon.
set(TALLYROW_ICON_SIZES 16 24 32 48 64 128 256 512)
find_program(TALLYROW_RSVG_CONVERT rsvg-convert)
if(TALLYROW_RSVG_CONVERT)
  foreach(size IN LISTS TALLYROW_ICON_SIZES)
    set(png "${tallyrow_data_out}/icons/${size}x${size}/${TALLYROW_APP_ID}.png")
    add_custom_command(
      OUTPUT "${png}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${tallyrow_data_out}/icons/${size}x${size}"
      COMMAND "${TALLYROW_RSVG_CONVERT}" --width ${size} --height ${size} --keep-aspect-ratio
              --output "${png}" "${tallyrow_data_in}/icons/tallyrow.svg"
      DEPENDS "${tallyrow_data_in}/icons/tallyrow.svg"
      COMMENT "Rendering the ${size}x${size} icon"
      VERBATIM)
    list(APPEND tallyrow_data_files "${png}")
    install(FILES "${png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
  endforeach()
else()
  message(WARNING "rsvg-convert not found (Debian package librsvg2-bin): PNG icons are not built or installed")
endif()
# The Debian changelog of this native package, written from the metainfo's releases: one entry a
# release, one item for each line of its notes.
function(tallyrow_debian_changelog metainfo out)
  file(STRINGS "${metainfo}" lines)
  set(text "")
  set(entry "")
  foreach(line IN LISTS lines)
    if(line MATCHES "<release version=\"([^\"]+)\" date=\"([0-9]+)-([0-9]+)-([0-9]+)\"")
      set(version "${CMAKE_MATCH_1}")
      set(y "${CMAKE_MATCH_2}")
      math(EXPR m "${CMAKE_MATCH_3}")
      math(EXPR d "${CMAKE_MATCH_4}")
      # Day of the week by Zeller's congruence (0 = Saturday).
      if(m LESS 3)
        math(EXPR m "${m} + 12")
        math(EXPR y "${y} - 1")
      endif()
      math(EXPR wd "(${d} + (13 * (${m} + 1)) / 5 + ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400) % 7")
      set(weekdays Sat Sun Mon Tue Wed Thu Fri)
      list(GET weekdays ${wd} weekday)
      string(SUBSTRING "${CMAKE_MATCH_4}" 0 2 day)
      math(EXPR month_index "${CMAKE_MATCH_3} - 1")
      set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
      list(GET months ${month_index} month)
      set(stamp "${weekday}, ${day} ${month} ${CMAKE_MATCH_2} 00:00:00 +0000")
      set(entry "${CMAKE_PROJECT_NAME} (${version}) unstable; urgency=medium\n\n")
    elseif(entry AND line MATCHES "<(p|li)>(.*)</(p|li)>")
      string(STRIP "${CMAKE_MATCH_2}" note)
      string(APPEND entry "  * ${note}\n")
    elseif(entry AND line MATCHES "</release>")
      string(APPEND text "${entry}\n -- ${TALLYROW_MAINTAINER}  ${stamp}\n\n")
      set(entry "")
    endif()
  endforeach()
  string(REGEX REPLACE "\n\n$" "\n" text "${text}")
  file(CONFIGURE OUTPUT "${out}" CONTENT "${text}" @ONLY)
endfunction()

tallyrow_debian_changelog("${tallyrow_data_in}/tallyrow.metainfo.xml.in" "${tallyrow_data_out}/changelog")
add_custom_command(
  OUTPUT "${tallyrow_data_out}/changelog.gz"
  COMMAND gzip -9nkf "${tallyrow_data_out}/changelog"
  DEPENDS "${tallyrow_data_out}/changelog"
  COMMENT "Compressing the changelog"
  VERBATIM)
list(APPEND tallyrow_data_files "${tallyrow_data_out}/changelog.gz")

add_custom_target(tallyrow_data ALL DEPENDS ${tallyrow_data_files})
# A game built alone (scripts/run) and the renderer find their catalogues in the build tree.
foreach(program tallyrow tallyrow-render)
  if(TARGET ${program})
    add_dependencies(${program} tallyrow_catalogues)
  endif()
endforeach()

# Games go to games/ beside bin/ (/usr/games in the package), which PATH holds on Debian.
set(TALLYROW_INSTALL_GAMESDIR games CACHE STRING "Where the tallyrow program is installed, under the prefix")
if(TARGET tallyrow)
  install(TARGETS tallyrow RUNTIME DESTINATION "${TALLYROW_INSTALL_GAMESDIR}")
endif()
install(FILES "${tallyrow_data_out}/${TALLYROW_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${tallyrow_data_out}/${TALLYROW_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${tallyrow_data_in}/icons/tallyrow.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${TALLYROW_APP_ID}.svg")
install(FILES "${tallyrow_data_in}/icons/tallyrow-symbolic.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps"
        RENAME "${TALLYROW_APP_ID}-symbolic.svg")
install(FILES "${tallyrow_data_out}/tallyrow.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
# The copyright file covers the program (MIT) and the two Inter fonts built into it (OFL 1.1).
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${tallyrow_data_out}/changelog.gz"
              "${tallyrow_data_in}/copyright"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# The Debian package. Its library dependencies come from dpkg-shlibdeps (Qt 6 GUI and Core, spdlog,
# fmt, the C and C++ runtimes); Wayland sessions want Qt's Wayland plugin, X11 needs nothing more.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallyrow)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Tallyrow developers")
set(CPACK_PACKAGE_CONTACT "${TALLYROW_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TALLYROW_WEB_ADDRESS}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arithmetic puzzle game with digit and operator blocks")
set(CPACK_PACKAGE_DESCRIPTION
    "A row of digit blocks stands before a sign and a target number: drag the
operators + - * / between the digits, and slide the digits around, until the
row equals the target exactly. Tallyrow has a daily puzzle that is the same
everywhere, streaks, an endless run of generated puzzles shaped by its
settings, a history, and share links that open the same puzzle elsewhere.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
