// The record the level list's rows take as their data. It carries nothing: the rows and their
// level buttons are laid out in the screen's template.
#pragma once

struct Data {};
