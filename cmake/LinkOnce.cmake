# Every static library once on a link line.
#
# The runtime's libraries link only libraries below them, so CMake can order the libraries a
# program reaches without naming one twice. It puts a program's own list first as it stands,
# though: a program that names a library that another item of its list links gets it again
# after that item's dependencies. halyard_link_each_library_once() drops from the list of every
# program and shared library what another item of the list links, directly or not, and the second
# naming of an item. Nothing is lost: the item is still linked, and where the other item links it
# privately (so that its headers would not reach the program) the program takes the item's include
# directories, definitions and options itself.

# The targets that target links: those whose usage requirements it passes on, and those it only
# links (a static library's private links).
function(_halyard_links target public_out private_out)
  set(_public)
  set(_private)
  get_target_property(_items ${target} INTERFACE_LINK_LIBRARIES)
  if(_items)
    foreach(_item IN LISTS _items)
      if(_item MATCHES "^[$]<LINK_ONLY:([^$<>]+)>$")
        if(TARGET ${CMAKE_MATCH_1})
          list(APPEND _private ${CMAKE_MATCH_1})
        endif()
      elseif(NOT _item MATCHES "[$<>]" AND NOT _item MATCHES "^::@" AND TARGET ${_item})
        list(APPEND _public ${_item})
      endif()
    endforeach()
  endif()
  set(${public_out} ${_public} PARENT_SCOPE)
  set(${private_out} ${_private} PARENT_SCOPE)
endfunction()

# Every target that target links, directly or not, and those of them whose usage requirements
# reach whoever links target (memoized per configure).
function(_halyard_reached target all_out public_out)
  get_property(_known GLOBAL PROPERTY _HALYARD_ALL_${target} SET)
  if(NOT _known)
    # Set before the walk, so that a circle (outside the runtime) ends.
    set_property(GLOBAL PROPERTY _HALYARD_ALL_${target} "")
    set_property(GLOBAL PROPERTY _HALYARD_PUBLIC_${target} "")
    _halyard_links(${target} _public _private)
    set(_all ${_public} ${_private})
    set(_usage ${_public})
    foreach(_next IN LISTS _public)
      _halyard_reached(${_next} _nextAll _nextPublic)
      list(APPEND _all ${_nextAll})
      list(APPEND _usage ${_nextPublic})
    endforeach()
    foreach(_next IN LISTS _private)
      _halyard_reached(${_next} _nextAll _nextPublic)
      list(APPEND _all ${_nextAll})
    endforeach()
    list(REMOVE_DUPLICATES _all)
    list(REMOVE_DUPLICATES _usage)
    set_property(GLOBAL PROPERTY _HALYARD_ALL_${target} "${_all}")
    set_property(GLOBAL PROPERTY _HALYARD_PUBLIC_${target} "${_usage}")
  endif()
  get_property(_all GLOBAL PROPERTY _HALYARD_ALL_${target})
  get_property(_usage GLOBAL PROPERTY _HALYARD_PUBLIC_${target})
  set(${all_out} ${_all} PARENT_SCOPE)
  set(${public_out} ${_usage} PARENT_SCOPE)
endfunction()

function(_halyard_link_once target)
  get_target_property(_items ${target} LINK_LIBRARIES)
  if(NOT _items)
    return()
  endif()
  set(_linked)
  set(_used)
  foreach(_item IN LISTS _items)
    if(NOT _item MATCHES "[$<>]" AND NOT _item MATCHES "^::@" AND TARGET ${_item})
      _halyard_reached(${_item} _all _public)
      list(APPEND _linked ${_all})
      list(APPEND _used ${_public})
    endif()
  endforeach()
  set(_kept)
  set(_named)
  set(_dropped FALSE)
  foreach(_item IN LISTS _items)
    if(NOT _item MATCHES "[$<>]" AND NOT _item MATCHES "^::@" AND TARGET ${_item}
       AND (_item IN_LIST _linked OR _item IN_LIST _named))
      set(_dropped TRUE)
      if(NOT _item IN_LIST _used AND NOT _item IN_LIST _named)
        set_property(TARGET ${target} APPEND PROPERTY INCLUDE_DIRECTORIES
                     "$<TARGET_PROPERTY:${_item},INTERFACE_INCLUDE_DIRECTORIES>")
        set_property(TARGET ${target} APPEND PROPERTY COMPILE_DEFINITIONS
                     "$<TARGET_PROPERTY:${_item},INTERFACE_COMPILE_DEFINITIONS>")
        set_property(TARGET ${target} APPEND PROPERTY COMPILE_OPTIONS
                     "$<TARGET_PROPERTY:${_item},INTERFACE_COMPILE_OPTIONS>")
      endif()
      list(APPEND _named ${_item})
    else()
      list(APPEND _kept "${_item}")
      list(APPEND _named "${_item}")
    endif()
  endforeach()
  if(_dropped)
    set_property(TARGET ${target} PROPERTY LINK_LIBRARIES "${_kept}")
  endif()
endfunction()

function(_halyard_link_once_in directory)
  get_property(_targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(_type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      _halyard_link_once(${_target})
    endif()
  endforeach()
  get_property(_children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(_child IN LISTS _children)
    _halyard_link_once_in(${_child})
  endforeach()
endfunction()

# Called once, at the end of the top-level CMakeLists.txt, when every target is defined.
function(halyard_link_each_library_once)
  _halyard_link_once_in(${CMAKE_SOURCE_DIR})
endfunction()
