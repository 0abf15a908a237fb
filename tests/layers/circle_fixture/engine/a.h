#pragma once
// One half of an include circle, for the layers check to find.
