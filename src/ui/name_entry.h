#pragma once

void EnterName();
