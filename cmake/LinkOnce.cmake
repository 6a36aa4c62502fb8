# Every static library once on a link line.
#
# The runtime's libraries link only libraries below them, so CMake can order the libraries a
# program reaches without naming one twice. It keeps the order of a program's own list, though: a
# program that names a library and, after it, one that depends on it gets the first one again at
# the end. halyard_link_each_library_once() drops from the link list of every program and shared
# library the items that another item of the same list brings along as a usage requirement, and
# the second naming of an item (nothing is lost: the item is still linked, and its include
# directories still reach the program); CMake then orders what is left and its dependencies once
# each.

# Plain target names that item passes on to whoever links it, with their usage requirements.
function(_halyard_public_links target out)
  set(_found)
  get_target_property(_items ${target} INTERFACE_LINK_LIBRARIES)
  if(_items)
    foreach(_item IN LISTS _items)
      # $<LINK_ONLY:...> (a static library's private dependency) passes no usage requirements
      # on, and other generator expressions are left to the generator.
      if(NOT _item MATCHES "[$<>]" AND NOT _item MATCHES "^::@" AND TARGET ${_item})
        list(APPEND _found ${_item})
      endif()
    endforeach()
  endif()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# Every target that target brings along through its public links (memoized per configure).
function(_halyard_reached target out)
  get_property(_known GLOBAL PROPERTY _HALYARD_REACHED_${target} SET)
  if(_known)
    get_property(_reached GLOBAL PROPERTY _HALYARD_REACHED_${target})
    set(${out} ${_reached} PARENT_SCOPE)
    return()
  endif()
  # Set before the walk, so that a cycle (outside the runtime) ends.
  set_property(GLOBAL PROPERTY _HALYARD_REACHED_${target} "")
  _halyard_public_links(${target} _direct)
  set(_reached ${_direct})
  foreach(_next IN LISTS _direct)
    _halyard_reached(${_next} _more)
    list(APPEND _reached ${_more})
  endforeach()
  list(REMOVE_DUPLICATES _reached)
  set_property(GLOBAL PROPERTY _HALYARD_REACHED_${target} "${_reached}")
  set(${out} ${_reached} PARENT_SCOPE)
endfunction()

function(_halyard_link_once target)
  get_target_property(_items ${target} LINK_LIBRARIES)
  if(NOT _items)
    return()
  endif()
  set(_brought)
  foreach(_item IN LISTS _items)
    if(NOT _item MATCHES "[$<>]" AND NOT _item MATCHES "^::@" AND TARGET ${_item})
      _halyard_reached(${_item} _reached)
      list(APPEND _brought ${_reached})
    endif()
  endforeach()
  set(_kept)
  set(_named)
  set(_dropped FALSE)
  foreach(_item IN LISTS _items)
    if(NOT _item MATCHES "[$<>]" AND NOT _item MATCHES "^::@" AND TARGET ${_item}
       AND (_item IN_LIST _brought OR _item IN_LIST _named))
      set(_dropped TRUE)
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
