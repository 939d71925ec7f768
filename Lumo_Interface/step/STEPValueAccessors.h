#pragma once
// Kind-checking access to the payload of an evaluated value. A value of
// another kind (the empty value included) throws CSTEPException
// "Unexpected value." at the value's place in the file: a present value of
// the wrong kind ends the read.

#include "Lumo_Interface/step/SSTEPValue.h"

#include <memory>
#include <string>
#include <vector>

bool& GetLogical(SSTEPValue& value);
const bool& GetLogical(const SSTEPValue& value);
int& GetInteger(SSTEPValue& value);
const int& GetInteger(const SSTEPValue& value);
double& GetReal(SSTEPValue& value);
const double& GetReal(const SSTEPValue& value);
int& GetColour(SSTEPValue& value);
const int& GetColour(const SSTEPValue& value);
int& GetEnumeration(SSTEPValue& value);
const int& GetEnumeration(const SSTEPValue& value);
std::string& GetString(SSTEPValue& value);
const std::string& GetString(const SSTEPValue& value);
CVertex& GetPoint(SSTEPValue& value);
const CVertex& GetPoint(const SSTEPValue& value);
CVektor& GetVector(SSTEPValue& value);
const CVektor& GetVector(const SSTEPValue& value);
SSTEPPlacement& GetPlacement(SSTEPValue& value);
const SSTEPPlacement& GetPlacement(const SSTEPValue& value);
STEPStyle& GetStyle(SSTEPValue& value);
const STEPStyle& GetStyle(const SSTEPValue& value);
SSTEPProduct& GetProduct(SSTEPValue& value);
const SSTEPProduct& GetProduct(const SSTEPValue& value);
STEPUnit& GetUnit(SSTEPValue& value);
const STEPUnit& GetUnit(const SSTEPValue& value);
std::shared_ptr<CGeo>& GetGeometry(SSTEPValue& value);
const std::shared_ptr<CGeo>& GetGeometry(const SSTEPValue& value);
std::vector<SSTEPValue>& GetList(SSTEPValue& value);
const std::vector<SSTEPValue>& GetList(const SSTEPValue& value);
const CTransform& GetTransform(const SSTEPValue& value);

// The error the accessors throw, for handlers that check a kind themselves.
[[noreturn]] void ThrowUnexpectedValue(const SSTEPValue& value, int sourceLine);
