#pragma once
// The five kinds of world item. Each item template carries exactly one; they add nothing to Items,
// the kind only says what the template is.
#include "Scripts/Objects/Items.h"

class AK12 : public Items {};
class F1 : public Items {};
class MP5 : public Items {};
class Bananas : public Items {};
class Hamburger : public Items {};
