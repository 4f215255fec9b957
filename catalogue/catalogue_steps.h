#pragma once
// The catalogue's requests and cache names, from the hub's brand, session, category and page. All
// names are plain concatenations; query values travel verbatim.

#include "catalogue/answer_chain.h"

#include <string>

class maindata;

namespace catalogue {

AnswerStep categoriesStep(const maindata& md);
AnswerStep productIdsStep(const maindata& md);
/// The detail viewer's id list: asked of the server whenever it is not cached, whatever `offline` says.
AnswerStep viewerProductIdsStep(const maindata& md);
AnswerStep productCountStep(const maindata& md);
/// Ten products from offset page × 10.
AnswerStep productPageStep(const maindata& md);
/// Every product of the category (the favourites loader).
AnswerStep allProductsStep(const maindata& md);
/// "Product/" + id + "/" + id + "data" + session + ".txt", and its request; never marks the hub offline.
AnswerStep productDetailStep(const maindata& md, const std::string& productId);

/// The daily-refresh loader's steps: no brand or session, offset = the page number itself, and
/// day stamps "…D" + day + ".txt" in the hub's cachePath. `day` is "ddMMyy".
AnswerStep dailyCategoriesStep(const maindata& md, const std::string& day);
AnswerStep dailyProductIdsStep(const maindata& md, const std::string& day);
AnswerStep dailyProductCountStep(const maindata& md, const std::string& day);
AnswerStep dailyProductPageStep(const maindata& md, const std::string& day);

/// Today's local date as "ddMMyy".
std::string today();

} // namespace catalogue
