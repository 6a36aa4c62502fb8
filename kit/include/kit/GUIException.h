// The kit's exception: thrown where the kit (or code on top of it) cannot go on with an operation.
#pragma once

#include <kitcore/export.h>

#include <stdexcept>
#include <string>

// Exported, so that a catch in another library recognises it.
class HALYARD_KIT_EXPORT CGUIException : public std::runtime_error
{
public:
    explicit CGUIException(const std::string& what) : std::runtime_error(what) {}
};
