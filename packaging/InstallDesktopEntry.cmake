# Install-time script: writes the desktop entry with Exec= naming the installed launcher.
# In: MELODECK_DESKTOP_TEMPLATE; MELODECK_BINDIR and MELODECK_APPSDIR, each absolute or
# relative to CMAKE_INSTALL_PREFIX.
foreach(name BINDIR APPSDIR)
  if(IS_ABSOLUTE "${MELODECK_${name}}")
    set(${name} "${MELODECK_${name}}")
  else()
    set(${name} "${CMAKE_INSTALL_PREFIX}/${MELODECK_${name}}")
  endif()
endforeach()
set(launcher "${BINDIR}/melodeck-launch")

# Exec= has no escape for control characters.
foreach(code RANGE 1 31)
  string(ASCII ${code} c)
  string(FIND "${launcher}" "${c}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "A desktop entry cannot name a program whose path holds a control character: ${launcher}")
  endif()
endforeach()

# Quoting of the desktop entry rules: a path holding a reserved character goes in double
# quotes with \ " ` $ escaped; a literal % is doubled; the value as a whole is a string,
# whose backslashes are escaped once more.
set(exec "${launcher}")
if(exec MATCHES [=[[ "'\><~|&;$*?#()`]]=])
  string(REPLACE [=[\]=] [=[\\]=] exec "${exec}")
  string(REPLACE [=["]=] [=[\"]=] exec "${exec}")
  string(REPLACE [=[`]=] [=[\`]=] exec "${exec}")
  string(REPLACE [=[$]=] [=[\$]=] exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE [=[\]=] [=[\\]=] exec "${exec}")

file(READ "${MELODECK_DESKTOP_TEMPLATE}" entry)
string(REPLACE "@MELODECK_LAUNCH_EXEC@" "${exec}" entry "${entry}")
set(target "${APPSDIR}/melodeck.desktop")
message(STATUS "Installing: $ENV{DESTDIR}${target}")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${APPSDIR}")
file(WRITE "$ENV{DESTDIR}${target}" "${entry}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${target}")
