# Writes the lazy bindings of one shared library (platform/LazyLibrary.h): a C file with a stub per function the
# library exports, each under the function's own name, hidden so that no library loaded beside it binds to it.
# cmake -DLIBRARY=<file> -DID=<C name> -DLOAD=<what dlopen is given> -DPACKAGE=<package> -DOUTPUT=<file.c> -P ...
foreach(argument IN ITEMS LIBRARY ID LOAD PACKAGE OUTPUT)
  if(NOT DEFINED ${argument})
    message(FATAL_ERROR "lazy-bindings: ${argument} not given")
  endif()
endforeach()
execute_process(COMMAND nm -D --defined-only -P ${LIBRARY} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "lazy-bindings: the exports of ${LIBRARY} could not be read (nm, package binutils)")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(names "")
foreach(line IN LISTS lines)
  # "name@@VERSION T value size": functions only (text, indirect); data stays unbound, and so do weak functions
  # (inline and template code the callers compile a copy of, which a stub would replace). The default version
  # ("@@") is the one this build links against: the binder asks for it by name, so that a later release of the
  # library whose default moved on still gives this build the function it was compiled for.
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)(@@?)?([^ ]*)? [Ti] ")
    list(APPEND names ${CMAKE_MATCH_1})
    if(CMAKE_MATCH_2 STREQUAL "@@")
      set(version_${CMAKE_MATCH_1} "${CMAKE_MATCH_3}")
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
list(LENGTH names count)
if(count EQUAL 0)
  message(FATAL_ERROR "lazy-bindings: ${LIBRARY} exports no function")
endif()

set(prefix quorlane_lazy_${ID})
set(table "")
set(versions "")
set(slots "")
set(stubs "")
set(index 0)
foreach(name IN LISTS names)
  string(APPEND table "    \"${name}\",\n")
  if(DEFINED version_${name})
    string(APPEND versions "    \"${version_${name}}\",\n")
  else()
    string(APPEND versions "    0,\n")
  endif()
  string(APPEND slots "    (void*)${prefix}_entry,\n")
  math(EXPR offset "${index} * 8")
  string(APPEND stubs
    "    \".globl ${name}\\n.hidden ${name}\\n.type ${name}, @function\\n.p2align 4\\n${name}:\\n\"\n"
    "    \"  movl $${index}, %r11d\\n  jmp *${prefix}_slots+${offset}(%rip)\\n.size ${name}, .-${name}\\n\"\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE ${OUTPUT}.new "// Made by cmake/tools/lazy-bindings.cmake from ${LIBRARY}: do not edit.
#include \"platform/LazyLibrary.h\"

#define HIDDEN __attribute__((visibility(\"hidden\")))

HIDDEN void ${prefix}_entry(void);

static const char* const ${prefix}_names[${count}] = {
${table}};

static const char* const ${prefix}_versions[${count}] = {
${versions}};

HIDDEN void* ${prefix}_slots[${count}] = {
${slots}};

HIDDEN struct QuorlaneLazyLibrary ${prefix} = {
    \"${LOAD}\", \"${PACKAGE}\", ${prefix}_names, ${prefix}_versions, ${prefix}_slots, ${count}, 0 };

__asm__(\".text\\n\"
    \".globl ${prefix}_entry\\n.hidden ${prefix}_entry\\n.type ${prefix}_entry, @function\\n.p2align 4\\n\"
    \"${prefix}_entry:\\n  leaq ${prefix}(%rip), %r10\\n  jmp quorlane_lazy_bind\\n\"
    \".size ${prefix}_entry, .-${prefix}_entry\\n\"
${stubs});
")
# Unchanged output keeps its time stamp, so that nothing is compiled again.
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
